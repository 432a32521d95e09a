// Rule helpers: new nodes and constants, unsharing, operand replacement and deletion.
#include "cgtest/support.h"

#include "il/il.h"
#include "opt/walk.h"
#include "symbols/pool.h"
#include "symbols/symbol.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class RuleSupport : public ::testing::Test {
protected:
  void SetUp() override {
    cgtest::reset_all();
    fake.install();
    pool_init();
    sym_init();
    // A non-zero pass number lets the constants test tell a stamp that was set from a field left
    // at zero. TearDown puts the global back to 0.
    opt_pass_number = 7;
  }
  void TearDown() override {
    opt_pass_number = 0;
    cgtest::reset_all();
  }
  // Each call builds a separate load node, though equal names share one symbol. The node starts
  // with no uses, so the counts checked below come from the links and assignments each test makes.
  IlNode *var(const char *name) {
    IlSymbol *s =
        sym_find_or_add_external(name, static_cast<uint16_t>(std::strlen(name)), 2, 0, 4, 5);
    IlNode *n = il_new_node(30, 2);
    n->symbol = s;
    n->data_type = 5;
    n->size = 4;
    return n;
  }
  cgtest::RecordingServices fake;
};

// The value is cut to its size, then sign-extended for type 5 and zero-extended for type 6:
// 0x18000 in two bytes keeps 0x8000, which reads as -32768 in type 5.
TEST_F(RuleSupport, ConstantsAreNormalizedToSizeAndType) {
  struct Row {
    uint8_t type;
    int32_t size;
    int64_t value;
    int64_t expected;
  } rows[] = {
      {5, 1, 0x80, -128},
      {6, 1, 0x80, 128},
      {5, 2, 0x18000, -32768},
      {6, 2, 0x1ffff, 0xffff},
      {5, 4, 0x80000000LL, -2147483648LL},
      {6, 4, 0x80000000LL, 0x80000000LL},
      {5, 8, INT64_MIN, INT64_MIN},
  };
  for (const Row &r : rows) {
    IlNode *c = opt_new_const(r.type, r.size, r.value);
    EXPECT_EQ(opt_const_value(c), r.expected) << int(r.type) << "/" << r.size;
    EXPECT_EQ(c->use_count, 1);
    EXPECT_EQ(c->pass_stamp, 7);
    EXPECT_TRUE(opt_is_const(c, r.expected));
  }
}

TEST_F(RuleSupport, NewNodeTakesUsesOfItsOperandsAndComputesHeight) {
  IlNode *x = var("x");
  IlNode *add = opt_new_node(13, 5, 4, x, opt_new_const(5, 4, 3));
  EXPECT_EQ(cgtest::il_print(add), "add(load[x],const#3)");
  EXPECT_EQ(x->use_count, 1);
  EXPECT_EQ(add->operands[1]->use_count, 2); // the constant's own and the add's
  // A leaf has height 1, so an add of two leaves has 2.
  EXPECT_EQ(add->height, 2);
}

TEST_F(RuleSupport, UnshareCopiesASharedNodeAndMovesOneUse) {
  IlNode *x = var("x");
  IlNode *y = var("y");
  IlNode *add = cgtest::il_link_operands(il_new_node(13, 2), {x, y});
  // Linking counts uses of the operands only, so the add's own two users are set by hand.
  add->use_count = add->ref_count = 2;
  IlNode *copy = opt_unshare(add);
  ASSERT_NE(copy, add);
  EXPECT_EQ(add->use_count, 1);
  EXPECT_EQ(copy->use_count, 1);
  // The copy shares its operands instead of cloning them, so x is now used by both adds.
  EXPECT_EQ(x->use_count, 2);
  EXPECT_EQ(copy->operands[0], x);
  EXPECT_EQ(opt_unshare(copy), copy); // used once: itself
}

TEST_F(RuleSupport, SetOperandReleasesTheOldTree) {
  IlNode *x = var("x");
  IlNode *y = var("y");
  IlNode *neg = cgtest::il_link_operands(il_new_node(2, 2), {y});
  IlNode *add = cgtest::il_link_operands(il_new_node(13, 2), {x, neg});
  EXPECT_EQ(add->height, 3);
  opt_set_operand(add, 1, y);
  EXPECT_EQ(cgtest::il_print(add), "add(load[x],load[y])");
  // One use from the negation, plus one from the add, minus the one released with the negation.
  EXPECT_EQ(y->use_count, 1); // the negation and its use of y are gone
  EXPECT_EQ(add->height, 2);
}

TEST_F(RuleSupport, DeleteTreeResults) {
  IlNode *x = var("x");
  IlNode *y = var("y");
  y->use_count = y->ref_count = 1; // another user keeps y
  IlNode *add = cgtest::il_link_operands(il_new_node(13, 2), {x, y});
  add->use_count = add->ref_count = 1;
  // Linking raised y to 2 uses; deleting the add takes back only its own.
  EXPECT_EQ(opt_delete_tree(add, false, true), 0); // y survives
  EXPECT_EQ(y->use_count, 1);
  IlNode *z = var("z");
  z->use_count = z->ref_count = 1;
  // Nothing else uses z, so the whole tree goes and the result is 2.
  EXPECT_EQ(opt_delete_tree(z, false, true), 2);
  y->use_count = y->ref_count = 2;
  // With two uses the node itself stays: one use is dropped and the result is -1.
  EXPECT_EQ(opt_delete_tree(y, false, true), -1);
  EXPECT_EQ(y->use_count, 1);
}

} // namespace
