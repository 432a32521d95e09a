// The Walk: rule repetition, statement deletion, unreachable and empty blocks,
// the add-negate rewrite and pass stamps.
#include "opt_fixture.h"

#include <string>
#include <vector>

namespace {

// Small statement lists are built by hand, run through pass_walk, and checked by their printed IL,
// the order of rule calls or the stamps on their nodes. Rules are plain functions stored by opcode
// in the global walk_handler_table, so those that report do it through this shared list. SetUp
// clears table, hooks and list, so a test starts with no rules but those it installs.
std::vector<std::string> g_calls;

class Walk : public opttest::OptFixture {
protected:
  void SetUp() override {
    OptFixture::SetUp();
    for (WalkRule &rule : walk_handler_table)
      rule = nullptr;
    opt_rule_hooks = RuleHooks{};
    g_calls.clear();
  }
  IlNode *ret() { return stmt(cgtest::il_node(31, 16, 0)); }
  IlNode *jump() { return stmt(il_new_jump(sym("L"))); }
};

// neg(x) -> compl(x) -> compl(x): the second rule runs on the new code.
IlNode *neg_to_compl(IlNode *node) {
  g_calls.push_back("neg");
  node->opcode = 97;
  return node;
}
IlNode *compl_stays(IlNode *node) {
  g_calls.push_back("compl");
  return node;
}

// The first rule turns opcode 2 into 97 in place, so the walk looks up the rule for 97. That one
// changes nothing, which ends the repetition after two calls.
TEST_F(Walk, ARuleOfAnotherCodeFollowsAndTheSameShapeStops) {
  walk_handler_table[2] = neg_to_compl;
  walk_handler_table[97] = compl_stays;
  IlBlock *b = block({store("y", op(2, load("x")))});
  pass_walk(b);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"neg", "compl"}));
  EXPECT_EQ(cgtest::il_print_list(b->first), "store[y](compl(load[x]))\n");
}

// Alternates the height between 2 and 3, so no call returns the shape it was given.
IlNode *flip_height(IlNode *node) {
  g_calls.push_back("flip");
  node->height = static_cast<int16_t>(node->height == 2 ? 3 : 2);
  return node;
}

TEST_F(Walk, RulesThatKeepReshapingStop) {
  walk_handler_table[13] = flip_height;
  IlBlock *b = block({store("y", op(13, load("x"), load("z")))});
  pass_walk(b);
  // Only the walk's own limit of eight calls ends this.
  EXPECT_EQ(g_calls.size(), 8u);
}

IlNode *delete_store_of_zero(IlNode *node) {
  return node->operands[0]->opcode == 27 && node->operands[0]->value1 == 0 ? nullptr : node;
}

// The deleted stores are the first and last, so the list head must move to the store of b.
TEST_F(Walk, AStatementRuleReturningNullDeletesTheStatement) {
  walk_handler_table[12] = delete_store_of_zero;
  IlBlock *b = block({store("a", k(0)), store("b", k(1)), store("c", k(0))});
  pass_walk(b);
  EXPECT_EQ(cgtest::il_print_list(b->first), "store[b](const#1)\n");
}

TEST_F(Walk, BlocksAfterATransferWithoutLabelsGo) {
  IlBlock *b1 = block({entry(), jump()});
  block({store("dead", k(1))});
  // This fresh label, not the target of the jump, is enough to keep the block.
  IlNode *label = stmt(il_new_label_stmt(nullptr));
  block({label, store("live", k(2)), ret()});
  IlBlock *first = pass_walk(b1);
  EXPECT_EQ(print(first), "entry[proc]\njmp[L]\n--\nlabel[" + std::string("#") +
                              std::to_string(label->symbol->number) +
                              "]\nstore[live](const#2)\nret\n--\n");
}

// The rule only raises the flag; the walk itself turns -a + b into b - a, printed with the
// subtrahend first.
TEST_F(Walk, AdditionsOfNegationsBecomeSubtractions) {
  IlBlock *b = block({store("y", op(13, op(2, load("a")), load("b")))});
  walk_state.add_neg_pending = false;
  walk_handler_table[13] = [](IlNode *n) {
    walk_state.add_neg_pending = true;
    return n;
  };
  pass_walk(b);
  EXPECT_EQ(cgtest::il_print_list(b->first), "store[y](sub(load[a],load[b]))\n");
}

TEST_F(Walk, NodesAreStampedAndTheCounterMoves) {
  IlNode *x = load("x");
  IlBlock *b = block({store("y", op(13, x, k(1)))});
  int32_t before = opt_pass_number;
  pass_walk(b);
  EXPECT_EQ(opt_pass_number, before + 1);
  EXPECT_EQ(x->pass_stamp, opt_pass_number);
  // A node is one higher than its tallest operand: leaves 1, the add 2, the store 3.
  EXPECT_EQ(b->first->operands[0]->height, 2);
  EXPECT_EQ(b->first->height, 3);
}

} // namespace
