// Loop Build over small procedures: which loops are kept, their blocks,
// order and nesting levels.
#include "opt_fixture.h"

#include "opt/flow_rules.h"
#include "opt/loops.h"

#include <array>

#include <vector>

namespace {

// One block of a shape: its own label, its jumps (opcode, target block) and
// whether it ends without falling through.
struct ShapeBlock {
  std::vector<std::pair<uint8_t, int>> jumps;
  bool ends = false;
};

struct LoopShape {
  const char *what;
  std::vector<ShapeBlock> blocks;
  // Kept loops in list order: header, tail, level.
  std::vector<std::array<int, 3>> loops;
};

class LoopBuild : public opttest::OptFixture {
protected:
  void TearDown() override {
    loop_list_free();
    OptFixture::TearDown();
  }
  IlBlock *build(const std::vector<ShapeBlock> &shape) {
    std::vector<IlSymbol *> labels;
    for (size_t i = 0; i < shape.size(); ++i)
      labels.push_back(sym_new_label());
    for (size_t i = 0; i < shape.size(); ++i) {
      IlBlock *b = block({});
      if (i == 0) {
        il_append_stmt(&b->first, entry());
      } else {
        IlNode *l = il_new_label_stmt(labels[i]);
        il_append_stmt(&b->first, l);
      }
      il_append_stmt(&b->first, store("x", k(static_cast<int>(i))));
      for (auto [opcode, target] : shape[i].jumps) {
        IlNode *j = opcode == 10
                        ? il_new_jump(labels[target])
                        : stmt(cgtest::il_node(opcode, 16, 0, {load("c")}, labels[target]));
        il_append_stmt(&b->first, j);
      }
      if (shape[i].ends)
        il_append_stmt(&b->first, stmt(cgtest::il_node(31, 16, 0)));
    }
    return first_;
  }
  static int index_of(const IlBlock *b) { return static_cast<int>(flow_block_of(b)->index); }
};

TEST_F(LoopBuild, KeepsSingleEntryLoopsInnerFirst) {
  const LoopShape cases[] = {
      {"no backward jump", {{}, {{{9, 2}}}, {}, {{}, true}}, {}},
      {"a block jumping to itself", {{}, {{{9, 1}}}, {{}, true}}, {{1, 1, 1}}},
      // Back edges to block 1 from 4 and 7; the loop of 3..5 is nested in it.
      {"two back edges to one header",
       {{}, {}, {}, {}, {{{9, 1}}}, {{{9, 3}}}, {}, {{{9, 1}}}, {{}, true}},
       {{3, 5, 1}, {1, 7, 2}}},
      {"a jump into the loop's middle", {{{{9, 2}}}, {}, {}, {{{9, 1}}}, {{}, true}}, {}},
      {"a jump into the loop's header", {{{{9, 1}}}, {}, {}, {{{9, 1}}}, {{}, true}}, {{1, 3, 1}}},
      // Siblings P (2..3) and Q (4..5) inside R (1..6), then S (7..8).
      {"siblings, their parent and a later loop",
       {{}, {}, {}, {{{9, 2}}}, {}, {{{9, 4}}}, {{{9, 1}}}, {}, {{{9, 7}}}, {{}, true}},
       {{2, 3, 1}, {4, 5, 1}, {1, 6, 2}, {7, 8, 2}}},
  };
  for (const LoopShape &c : cases) {
    SCOPED_TRACE(c.what);
    first_ = nullptr;
    IlBlock *first = build(c.blocks);
    ASSERT_TRUE(pass_loop_build(first));
    std::vector<std::array<int, 3>> got;
    for (OptLoop *l = loop_list(); l != nullptr; l = l->next) {
      LoopRecord *r = loop_record(l);
      got.push_back({index_of(r->header), static_cast<int>(r->tail->index), r->level});
      EXPECT_TRUE(r->header->first->symbol->label()->label_flags & LABEL_LOOP_HEAD);
    }
    EXPECT_EQ(got, c.loops);
    loop_list_free();
  }
}

TEST_F(LoopBuild, FlowSetsHoldJumpsAndFallThrough) {
  IlBlock *first = build({{}, {{{9, 3}}}, {{{10, 1}}}, {{}, true}});
  ASSERT_TRUE(pass_loop_build(first));
  FlowBlock *b1 = flow_block_number(1), *b2 = flow_block_number(2), *b3 = flow_block_number(3);
  EXPECT_TRUE(b1->successors.test(2));
  EXPECT_TRUE(b1->successors.test(3));
  EXPECT_FALSE(b2->successors.test(3)); // ends in a jump
  EXPECT_TRUE(b1->predecessors.test(0));
  EXPECT_TRUE(b1->predecessors.test(2));
  EXPECT_TRUE(b3->predecessors.test(1));
  EXPECT_FALSE(b3->predecessors.test(2));
  ASSERT_NE(loop_list(), nullptr);
  EXPECT_EQ(loop_record(loop_list())->back_edge->opcode, 10);
}

TEST_F(LoopBuild, AnIndirectJumpTurnsLoopsOff) {
  IlBlock *first = build({{}, {{{9, 1}}}, {{}, true}});
  IlBlock *b1 = first->next;
  IlNode *ij = stmt(cgtest::il_node(80, 16, 0, {load("p")}));
  il_insert_before(ij, b1->first->prev);
  EXPECT_FALSE(pass_loop_build(first));
  EXPECT_EQ(loop_list(), nullptr);
  EXPECT_EQ(flow_block_of(first), nullptr);
}

TEST_F(LoopBuild, ThePreheaderIsTheBlockBeforeOrANewOne) {
  // Block 0 falls into the loop 1..1: it is the preheader.
  IlBlock *first = build({{}, {{{9, 1}}}, {{}, true}});
  ASSERT_TRUE(pass_loop_build(first));
  EXPECT_EQ(loop_preheader(loop_record(loop_list())), first);
  loop_list_free();
  // Block 0 jumps over block 1 into the loop 2..3: a new block before block 2
  // takes that jump and falls into the header.
  first_ = nullptr;
  first = build({{{{10, 2}}}, {{}, true}, {}, {{{9, 2}}}, {{}, true}});
  ASSERT_TRUE(pass_loop_build(first));
  LoopRecord *loop = loop_record(loop_list());
  IlBlock *header = loop->header;
  IlBlock *pre = loop_preheader(loop);
  ASSERT_NE(pre, nullptr);
  EXPECT_EQ(pre->next, header);
  EXPECT_EQ(header->prev, pre);
  EXPECT_EQ(flow_block_of(pre)->index, 5u);
  IlNode *jump = il_last_stmt(first->first);
  EXPECT_EQ(jump->symbol, pre->first->symbol);
  EXPECT_TRUE(flow_block_of(header)->predecessors.test(5));
  EXPECT_FALSE(flow_block_of(header)->predecessors.test(0));
  EXPECT_EQ(loop_preheader(loop), pre);
}

} // namespace
