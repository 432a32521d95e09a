// Merging of register values after the tree adjustments: loads of one
// register variable with no definition between them end as one shared node.
#include "opt_fixture.h"

#include "opt/cse.h"
#include "opt/driver.h"
#include "opt/register_bindings.h"

#include <gtest/gtest.h>

namespace {

constexpr uint8_t EBX = 2;
constexpr uint8_t ESI = 6;

class MergeRegisterValues : public opttest::OptFixture {
protected:
  void SetUp() override {
    OptFixture::SetUp();
    backend_options.opt_level = 3;
    opt_state.level = 3;
  }
  // A register load of variable NAME held in REG at OFFSET.
  IlNode *reg(const char *name, uint8_t code = EBX, int32_t offset = 0) {
    IlNode *n = cgtest::il_node(130, 5, 4, {}, sym(name));
    n->value1 = code;
    n->value2 = offset;
    return n;
  }
  // A register definition of NAME in REG from VALUE.
  IlNode *def(const char *name, IlNode *value, uint8_t code = EBX) {
    IlNode *d = cgtest::il_node(131, 5, 4, {value}, sym(name));
    d->value1 = code;
    return stmt(d);
  }
};

TEST_F(MergeRegisterValues, ConsecutiveLoadsBecomeOneNodeWhoseCountsAddUp) {
  IlNode *first = reg("v");
  IlNode *second = reg("v");
  IlNode *third = reg("v");
  IlNode *s1 = store("a", op(13, first, k(1)));
  IlNode *s2 = store("b", second);
  IlNode *s3 = store("c", op(15, third, k(3)));
  IlBlock *b = block({s1, s2, s3});
  opt_merge_register_values(b);
  EXPECT_EQ(s2->operands[0], first);
  EXPECT_EQ(s3->operands[0]->operands[0], first);
  EXPECT_EQ(first->use_count, 3);
  EXPECT_EQ(first->ref_count, 3);
  EXPECT_EQ(print(b), "store[a](add(op130[v],const#1))\nstore[b](op130[v])\n"
                      "store[c](rem(op130[v],const#3))\n--\n");
}

TEST_F(MergeRegisterValues, ALoadUsedTwiceBringsBothUses) {
  IlNode *first = reg("v");
  IlNode *later = reg("v");
  IlNode *s1 = store("a", first);
  IlNode *sum = op(13, later, later); // later is used twice
  IlNode *s2 = store("b", sum);
  IlBlock *b = block({s1, s2});
  ASSERT_EQ(later->use_count, 2);
  opt_merge_register_values(b);
  EXPECT_EQ(sum->operands[0], first);
  EXPECT_EQ(sum->operands[1], first);
  EXPECT_EQ(first->use_count, 3);
  EXPECT_EQ(first->ref_count, 3);
}

TEST_F(MergeRegisterValues, ADefinitionStartsANewValue) {
  IlNode *before = reg("v");
  IlNode *five = k(5);
  IlNode *after1 = reg("v");
  IlNode *after2 = reg("v");
  IlNode *s1 = store("a", before);
  IlNode *d = def("v", five);
  IlNode *s3 = store("b", after1);
  IlNode *s4 = store("c", op(13, after2, k(2)));
  IlBlock *b = block({s1, d, s3, s4});
  opt_merge_register_values(b);
  EXPECT_EQ(s1->operands[0], before); // before the definition: a value of its own
  EXPECT_EQ(before->use_count, 1);
  EXPECT_EQ(s3->operands[0], after1); // after it: the loads share one node
  EXPECT_EQ(s4->operands[0]->operands[0], after1);
  EXPECT_EQ(after1->use_count, 2);
  EXPECT_EQ(after1->ref_count, 2);
  EXPECT_EQ(five->use_count, 1); // the defined value stays the definition's
  EXPECT_EQ(d->operands[0], five);
}

TEST_F(MergeRegisterValues, WhatIsNotMerged) {
  // Another register, another offset, another variable: separate values.
  IlNode *v = reg("v");
  IlNode *in_esi = reg("v", ESI);
  IlNode *at_4 = reg("v", EBX, 4);
  IlNode *w = reg("w");
  IlBlock *b = block({store("a", v), store("b", in_esi), store("c", at_4), store("d", w)});
  opt_merge_register_values(b);
  for (IlNode *n : {v, in_esi, at_4, w})
    EXPECT_EQ(n->use_count, 1);
  EXPECT_EQ(print(b), "store[a](op130[v])\nstore[b](op130[v])\nstore[c](op130[v])\n"
                      "store[d](op130[w])\n--\n");

  // Values of two blocks stay apart.
  first_ = nullptr;
  IlNode *in_first = reg("v");
  IlNode *in_second = reg("v");
  IlBlock *b1 = block({store("f", in_first)});
  IlBlock *b2 = block({store("g", in_second)});
  opt_merge_register_values(b1);
  EXPECT_EQ(b2->first->operands[0], in_second);
  EXPECT_EQ(in_first->use_count, 1);
}

TEST_F(MergeRegisterValues, ABranchBeforeABindingOfTheVariableKeepsItsValue) {
  IlSymbol *l = sym_new_block_label();
  for (bool bound : {true, false}) {
    first_ = nullptr;
    IlNode *v = reg("v");
    IlNode *jump = stmt(cgtest::il_node(9, 5, 4, {op(18, v, k(0), 6, 1)}, l));
    IlNode *s2 = store("a", reg("v"));
    IlBlock *b = block({jump, s2});
    if (bound)
      opt_record_register_binding(jump, sym("v"), 0, b, 1, EBX);
    opt_merge_register_values(b);
    EXPECT_EQ(s2->operands[0], v);
    // Two users, plus one while the binding list holds the register.
    EXPECT_EQ(v->use_count, bound ? 3 : 2);
    EXPECT_EQ((v->flags & 0x04000000) != 0, bound);
  }
}

TEST_F(MergeRegisterValues, RunsInTheTreeAdjustmentsOfLevel3) {
  adjust_trees_install();
  EXPECT_EQ(opt_phases.merge_register_values, &opt_merge_register_values);
  opt_phases = OptPhases{};
}

} // namespace
