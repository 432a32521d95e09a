// Loop exits: which jumps leave a loop, the statement that ends its exit
// test, and the blocks of their own that the exits get.
#include "opt_fixture.h"

#include "opt/expr_rules.h"
#include "opt/flow_rules.h"
#include "opt/loops.h"
#include "symbols/pool.h"

#include <vector>

namespace {

// One block of a shape: its own label, its jumps (opcode, target block) and
// whether it ends in a return.
struct LoopExitsShapeBlock {
  std::vector<std::pair<uint8_t, int>> jumps;
  bool ends = false;
};

class LoopExits : public opttest::OptFixture {
protected:
  void TearDown() override {
    loop_list_free();
    OptFixture::TearDown();
  }
  IlBlock *build(const std::vector<LoopExitsShapeBlock> &shape) {
    labels_.clear();
    blocks_.clear();
    for (size_t i = 0; i < shape.size(); ++i)
      labels_.push_back(sym_new_label());
    for (size_t i = 0; i < shape.size(); ++i) {
      IlBlock *b = block({});
      blocks_.push_back(b);
      il_append_stmt(&b->first, i == 0 ? entry() : il_new_label_stmt(labels_[i]));
      il_append_stmt(&b->first, store("x", k(static_cast<int>(i))));
      for (auto [opcode, target] : shape[i].jumps) {
        IlNode *j = opcode == 10
                        ? il_new_jump(labels_[target])
                        : stmt(cgtest::il_node(opcode, 16, 0, {load("c")}, labels_[target]));
        il_append_stmt(&b->first, j);
      }
      if (shape[i].ends)
        il_append_stmt(&b->first, stmt(cgtest::il_node(31, 16, 0)));
    }
    return first_;
  }
  // The loop whose header is shape block `header`.
  LoopRecord *loop_at(int header) {
    for (OptLoop *l = loop_list(); l != nullptr; l = l->next)
      if (l->header == blocks_[header])
        return loop_record(l);
    return nullptr;
  }
  // Shape block numbers of the exit targets, in the order met.
  std::vector<int> targets(const LoopRecord *loop) {
    std::vector<int> got;
    for (const LoopExit &e : loop->exit_targets)
      for (size_t i = 0; i < labels_.size(); ++i)
        if (labels_[i] == e.label)
          got.push_back(static_cast<int>(i));
    return got;
  }
  // The jumps of shape block `b`, in order.
  std::vector<IlNode *> jumps_of(int b) {
    std::vector<IlNode *> got;
    for (IlNode *s = blocks_[b]->first; s != nullptr; s = s->next)
      if (s->opcode == 8 || s->opcode == 9 || s->opcode == 10 || s->opcode == 31)
        got.push_back(s);
    return got;
  }
  std::vector<IlSymbol *> labels_;
  std::vector<IlBlock *> blocks_;
};

struct ExitCase {
  const char *what;
  std::vector<LoopExitsShapeBlock> shape;
  int header;
  std::vector<int> targets;      // shape blocks the loop's exits name
  std::vector<bool> conditional; // per target
  size_t unconditional;          // exit jumps and returns
  bool side_exits;               // loop flag 0x01
  int end_in_tail;               // index among the tail's jumps of the end statement; -1 none
};

TEST_F(LoopExits, FindsTheExitsAndTheEndStatement) {
  const ExitCase cases[] = {
      {"one exit: the closing branch", {{}, {{{9, 1}}}, {{}, true}}, 1, {}, {}, 0, false, 0},
      {"several conditional exits",
       {{{{9, 4}}}, {{{9, 5}}}, {{{9, 4}}}, {{{9, 1}}}, {{}, true}, {{}, true}},
       1,
       {5, 4},
       {true, true},
       0,
       true,
       -1},
      {"a jump out of the middle",
       {{}, {{{9, 3}}}, {{{10, 5}}}, {}, {{{9, 1}}}, {{}, true}},
       1,
       {5},
       {false},
       1,
       false,
       0},
      {"a return in the loop",
       {{}, {{{9, 3}}}, {{}, true}, {{{9, 1}}}, {{}, true}},
       1,
       {},
       {},
       1,
       false,
       0},
      // The conditional back edge is followed by a jump: it ends the exit test.
      {"a jump after a conditional back edge",
       {{}, {{{9, 4}}}, {{{9, 1}, {10, 4}}}, {{}, true}, {{}, true}},
       1,
       {4},
       {true},
       0,
       true,
       1},
      {"an unconditional back edge under an exit test at the top",
       {{}, {{{9, 3}}}, {{{10, 1}}}, {{}, true}},
       1,
       {3},
       {true},
       0,
       true,
       0},
  };
  for (const ExitCase &c : cases) {
    SCOPED_TRACE(c.what);
    first_ = nullptr;
    ASSERT_TRUE(pass_loop_build(build(c.shape)));
    LoopRecord *loop = loop_at(c.header);
    ASSERT_NE(loop, nullptr);
    IlNode *end = loop_find_exits(loop);
    EXPECT_EQ(targets(loop), c.targets);
    std::vector<bool> conditional;
    for (const LoopExit &e : loop->exit_targets) {
      conditional.push_back(e.conditional);
      EXPECT_EQ(e.uses, static_cast<int32_t>(e.jumps.size()));
    }
    EXPECT_EQ(conditional, c.conditional);
    EXPECT_EQ(loop->exit_jumps.size(), c.unconditional);
    EXPECT_EQ((loop->flags & LOOP_HAS_SIDE_EXITS) != 0, c.side_exits);
    std::vector<IlNode *> tail_jumps = jumps_of(static_cast<int>(loop->tail->index));
    EXPECT_EQ(end, c.end_in_tail < 0 ? nullptr : tail_jumps[c.end_in_tail]);
    EXPECT_EQ(loop_find_exits(loop), end); // cached
    loop_list_free();
  }
}

TEST_F(LoopExits, AnExitOnlyTheLoopReachesKeepsItsBlock) {
  // Loop 1..2; block 3 is reached only by the tail's fall-through and the
  // exit from block 1.
  IlBlock *first = build({{}, {{{9, 3}}}, {{{9, 1}}}, {{}, true}});
  ASSERT_TRUE(pass_loop_build(first));
  LoopRecord *loop = loop_at(1);
  EXPECT_TRUE(loop_prepare_exits(loop));
  EXPECT_TRUE(loop->flags & LOOP_EXITS_PREPARED);
  EXPECT_EQ(loop->exit_block, flow_block_of(blocks_[3]));
  ASSERT_EQ(loop->exit_targets.size(), 1u);
  EXPECT_EQ(loop->exit_targets[0].block, flow_block_of(blocks_[3]));
  EXPECT_EQ(blocks_[2]->next, blocks_[3]);
  EXPECT_EQ(flow_block_number(4), nullptr); // no block was made
}

TEST_F(LoopExits, ASharedTargetGetsABlockInFrontForTheLoopsJumps) {
  // Loop 1..3 leaves from blocks 1 and 2 and by the tail's fall-through;
  // block 0 also jumps to block 4.
  IlBlock *first = build({{{{9, 4}}}, {{{9, 5}}}, {{{9, 4}}}, {{{9, 1}}}, {{}, true}, {{}, true}});
  ASSERT_TRUE(pass_loop_build(first));
  LoopRecord *loop = loop_at(1);
  ASSERT_TRUE(loop_prepare_exits(loop));
  FlowBlock *made = flow_block_number(6);
  ASSERT_NE(made, nullptr);
  IlBlock *x = made->block;
  EXPECT_EQ(blocks_[3]->next, x);
  EXPECT_EQ(x->next, blocks_[4]);
  EXPECT_EQ(x->first->opcode, 33);
  EXPECT_EQ(x->first->next, nullptr); // falls through into block 4
  // The loop's jump now names the new block, block 0's still block 4.
  EXPECT_EQ(jumps_of(2)[0]->symbol, x->first->symbol);
  EXPECT_EQ(jumps_of(0)[0]->symbol, labels_[4]);
  EXPECT_EQ(jumps_of(1)[0]->symbol, labels_[5]);
  FlowBlock *b4 = flow_block_of(blocks_[4]);
  EXPECT_TRUE(b4->predecessors.test(0));
  EXPECT_TRUE(b4->predecessors.test(6));
  EXPECT_FALSE(b4->predecessors.test(2));
  EXPECT_FALSE(b4->predecessors.test(3));
  EXPECT_TRUE(made->predecessors.test(2));
  EXPECT_TRUE(made->predecessors.test(3));
  EXPECT_TRUE(made->successors.test(4));
  EXPECT_TRUE(flow_block_of(blocks_[2])->successors.test(6));
  EXPECT_FALSE(flow_block_of(blocks_[2])->successors.test(4));
  // The block after the tail is now the new one, reached only from the loop.
  EXPECT_EQ(loop->exit_block, made);
  EXPECT_EQ(loop->exit_targets[1].block, made);
  EXPECT_EQ(loop->exit_targets[0].block, flow_block_of(blocks_[5]));
  EXPECT_TRUE(loop_prepare_exits(loop)); // once only
  EXPECT_EQ(flow_block_number(7), nullptr);
}

TEST_F(LoopExits, AJumpOutOfTheMiddleToASharedTargetIsRedirected) {
  IlBlock *first = build({{{{9, 5}}}, {{{9, 3}}}, {{{10, 5}}}, {}, {{{9, 1}}}, {{}, true}});
  ASSERT_TRUE(pass_loop_build(first));
  LoopRecord *loop = loop_at(1);
  ASSERT_TRUE(loop_prepare_exits(loop));
  FlowBlock *made = flow_block_number(6);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(jumps_of(2)[0]->symbol, made->block->first->symbol);
  EXPECT_EQ(loop->exit_jumps[0], jumps_of(2)[0]);
  EXPECT_EQ(loop->exit_block, made);
  EXPECT_EQ(made->block->next, blocks_[5]);
}

TEST_F(LoopExits, NestedLoopsGiveTheInnerExitBlockToTheOuterLoop) {
  // Outer loop 1..4 jumps from block 1 to block 4; inner loop 2..3 falls
  // through into block 4, which the outer loop's jump reaches too.
  IlBlock *first = build({{}, {{{9, 4}}}, {}, {{{9, 2}}}, {{{9, 1}}}, {{}, true}});
  ASSERT_TRUE(pass_loop_build(first));
  LoopRecord *inner = loop_at(2), *outer = loop_at(1);
  ASSERT_NE(inner, nullptr);
  ASSERT_NE(outer, nullptr);
  ASSERT_TRUE(loop_prepare_exits(inner));
  FlowBlock *made = inner->exit_block;
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->index, 6u);
  EXPECT_EQ(blocks_[3]->next, made->block);
  EXPECT_EQ(made->block->next, blocks_[4]);
  EXPECT_TRUE(outer->body.test(6));
  EXPECT_FALSE(inner->body.test(6));
  EXPECT_TRUE(flow_block_of(blocks_[4])->predecessors.test(1));
  EXPECT_FALSE(flow_block_of(blocks_[4])->predecessors.test(3));
  // The outer loop still sees only its own exit.
  loop_find_exits(outer);
  EXPECT_TRUE(outer->exit_targets.empty());
  ASSERT_TRUE(loop_prepare_exits(outer));
  EXPECT_EQ(outer->exit_block, flow_block_of(blocks_[5]));
}

TEST_F(LoopExits, AMultiwayCaseOutsideTheLoopIsAConditionalExit) {
  // Loop 1..3: block 1 switches to block 2 (default), block 3 or block 4;
  // block 0 also jumps to block 4.
  IlBlock *first = build({{{{9, 4}}}, {}, {}, {{{9, 1}}}, {{}, true}});
  IlNode *w = stmt(cgtest::il_node(118, 16, 0, {load("c")}, labels_[2]));
  w->value1 = 2;
  CaseRecord **link = reinterpret_cast<CaseRecord **>(&w->attach);
  for (int target : {4, 3}) {
    auto *r = static_cast<CaseRecord *>(pool_class_alloc(pool_size_class(sizeof(CaseRecord))));
    *r = CaseRecord{};
    r->words[0] = r->words[1] = target;
    r->label = labels_[target];
    *link = r;
    link = &r->link;
  }
  w->attach_kind = ATTACH_CASE_LIST;
  il_append_stmt(&blocks_[1]->first, w);
  ASSERT_TRUE(pass_loop_build(first));
  LoopRecord *loop = loop_at(1);
  ASSERT_NE(loop, nullptr);
  EXPECT_EQ(loop_find_exits(loop), nullptr); // nothing follows the conditional back edge
  EXPECT_EQ(targets(loop), std::vector<int>{4});
  ASSERT_EQ(loop->exit_targets.size(), 1u);
  EXPECT_TRUE(loop->exit_targets[0].conditional);
  EXPECT_EQ(loop->exit_targets[0].jumps, std::vector<IlNode *>{w});
  EXPECT_TRUE(loop->flags & LOOP_HAS_SIDE_EXITS);
  EXPECT_TRUE(loop->exit_jumps.empty());
  ASSERT_TRUE(loop_prepare_exits(loop));
  FlowBlock *made = loop->exit_targets[0].block;
  ASSERT_EQ(made->index, 5u);
  auto *c = static_cast<CaseRecord *>(w->attach);
  EXPECT_EQ(c->label, made->block->first->symbol);
  EXPECT_EQ(c->link->label, labels_[3]);
  EXPECT_EQ(w->symbol, labels_[2]);
  EXPECT_EQ(jumps_of(0)[0]->symbol, labels_[4]);
  EXPECT_TRUE(made->predecessors.test(1));
  EXPECT_FALSE(flow_block_of(blocks_[4])->predecessors.test(1));
  EXPECT_EQ(loop->exit_block, made); // the tail falls into it as well
}

TEST_F(LoopExits, ExitsThatCannotGetTheirOwnBlocksAreLeftAlone) {
  struct Case {
    const char *what;
    std::vector<LoopExitsShapeBlock> shape;
    int header;
  };
  const Case cases[] = {
      {"a return in the loop", {{}, {{{9, 3}}}, {{}, true}, {{{9, 1}}}, {{}, true}}, 1},
      {"a jump after the back edge",
       {{}, {{{9, 4}}}, {{{9, 1}, {10, 4}}}, {{}, true}, {{}, true}},
       1},
      // The inner loop 2..3 jumps to the outer header 1: a block in front of
      // it would lie outside the outer loop.
      {"a continue of the enclosing loop",
       {{}, {}, {{{9, 1}}}, {{{9, 2}}}, {{{9, 1}}}, {{}, true}},
       2},
      // Block 3 falls into the shared target 4 from outside the loop.
      {"a shared target entered by fall-through",
       {{{{9, 3}}}, {{{9, 4}}}, {{{9, 1}, {10, 5}}}, {}, {{}, true}, {{}, true}},
       1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    first_ = nullptr;
    ASSERT_TRUE(pass_loop_build(build(c.shape)));
    LoopRecord *loop = loop_at(c.header);
    ASSERT_NE(loop, nullptr);
    std::vector<IlSymbol *> before;
    for (size_t b = 0; b < blocks_.size(); ++b)
      for (IlNode *j : jumps_of(static_cast<int>(b)))
        before.push_back(j->symbol);
    EXPECT_FALSE(loop_prepare_exits(loop));
    EXPECT_TRUE(loop->flags & LOOP_EXITS_PREPARED);
    EXPECT_EQ(loop->exit_block, nullptr);
    EXPECT_EQ(flow_block_number(static_cast<uint32_t>(blocks_.size())), nullptr);
    std::vector<IlSymbol *> after;
    for (size_t b = 0; b < blocks_.size(); ++b)
      for (IlNode *j : jumps_of(static_cast<int>(b)))
        after.push_back(j->symbol);
    EXPECT_EQ(after, before);
    EXPECT_FALSE(loop_prepare_exits(loop));
    loop_list_free();
  }
}

// The Walk over an inner loop's exit decides the closing test of the loop
// around it, which ends in that block: a test never taken goes with its
// jump and the outer loop with its back edge; one always taken stays the
// outer loop's back edge. The inner loop keeps its own.
TEST_F(LoopExits, AClosingTestDecidedInAnExitLeavesThatLoopWithoutBackEdge) {
  opt_phases = OptPhases{};
  walk_install_rules();
  walk_install_integer_rules();
  const struct {
    uint8_t opcode;
    bool taken;
  } cases[] = {{9, false}, {8, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(int{c.opcode});
    first_ = nullptr;
    build({{}, {}, {{{9, 2}}}, {{{c.opcode, 1}}}, {{}, true}});
    jumps_of(3)[0]->operands[0] = k(0);
    ASSERT_TRUE(pass_loop_build(first_));
    LoopRecord *inner = loop_at(2), *outer = loop_at(1);
    ASSERT_NE(inner, nullptr);
    ASSERT_NE(outer, nullptr);
    loop_revisit(inner, false, {blocks_[3]});
    EXPECT_EQ(inner->back_edge, jumps_of(2)[0]);
    std::vector<IlNode *> closing = jumps_of(3);
    EXPECT_EQ(closing.size(), c.taken ? 1u : 0u);
    EXPECT_EQ(outer->back_edge, c.taken ? closing[0] : nullptr);
    loop_list_free();
  }
  opt_phases = OptPhases{};
}

} // namespace
