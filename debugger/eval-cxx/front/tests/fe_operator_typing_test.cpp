// The services of the operators' typing steps and the prefix arithmetic checks: the common type
// of two pointers, the negative-constant and operand warnings, `+p`, operand rejections and the
// constant marks of a folded prefix operator.
#include "../src/checks/fe_operator_typing.h"
#include "fakes/fe_recording_diagnostics.h"
#include "fakes/fe_test_tables.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_front_state.h"
#include "fe/fe_type.h"

#include <gtest/gtest.h>

namespace orx::fe {
namespace {

// Fixture whose root holds the expression tree of the current test. The helpers build nodes by
// hand and store them there, so each new tree takes the place of the previous one.
class OperatorTyping : public ::testing::Test {
protected:
  // The tree goes before the cache of built-in types, because its nodes point at those types.
  void TearDown() override {
    feStoreExpr(root, nullptr);
    feBuiltinTypeCacheClear();
  }
  // The value is passed as two 32-bit halves, low then high: -1 gives 0xffffffff twice, and 7
  // gives 7 and 0.
  FeExpr *constant(FeType *t, int64_t v) {
    FeExpr *c = makeIntConstExpr(nullptr, FeSrcPos{1, 0, 1, 1}, static_cast<uint32_t>(v),
                                 static_cast<uint32_t>(static_cast<uint64_t>(v) >> 32), t);
    c->flags &= ~kFeExprGenerated;
    return c;
  }
  // The check gets root by reference and can put another node there, as `+p` does. Use the
  // returned operator only where the check leaves it in the tree; otherwise look at root.
  template <class Op> Op *unary(FeExpr *operand) {
    auto *op = new Op(nullptr, FeSrcPos{1, 0, 2, 2});
    feStoreExpr(op->operand, operand);
    feStoreExpr(root, op);
    lastOk = root->check(0, root);
    return op;
  }
  // Unlike the prefix helper, this one runs no check. The next call overwrites root, so a caller
  // that needs several nodes at once must hold each in its own FeExprRef.
  template <class Op> Op *binary(FeExpr *l, FeExpr *r) {
    auto *op = new Op(nullptr, FeSrcPos{1, 0, 2, 2});
    feStoreExpr(op->left, l);
    feStoreExpr(op->right, r);
    feStoreExpr(root, op);
    return op;
  }
  testing::ScopedIdentTables tables;
  testing::RecordingDiagnostics diags;
  FeExpr *root = nullptr;
  bool lastOk = false;
};

// `const int *` with `int *` gives `int *`. A pointer and a plain int have no common type, in
// either order.
TEST_F(OperatorTyping, CommonPointerTypeDropsOneLevelOfQualification) {
  FeType *i = feBuiltinType('i');
  FeType *constInt = FeType::qualifiedVariant(true, false, i);
  FeType *pi = FeType::pointerTo(i, nullptr);
  EXPECT_EQ(feCommonPointerType(FeType::pointerTo(constInt, nullptr), pi), pi);
  EXPECT_EQ(feCommonPointerType(pi, i), nullptr);
  EXPECT_EQ(feCommonPointerType(i, pi), nullptr);
}

// The node holds 0 throughout, so the value passed beside it decides: 0 and 7 are silent, -1
// warns.
TEST_F(OperatorTyping, NegativeConstantWarning) {
  FeExprRef node(constant(feBuiltinType('i'), 0));
  feWarnNegativeConstant(node.node, 0);
  feWarnNegativeConstant(node.node, 7);
  EXPECT_TRUE(diags.reports.empty());
  feWarnNegativeConstant(node.node, -1);
  EXPECT_EQ(diags.numbers(), std::vector<int>{3138});
}

// The number passed is the base of three: a relational operand reports 3388 itself, a logical one
// 3389 and an equality one 3390. An addition reports nothing.
TEST_F(OperatorTyping, OperandFinishHookByFamily) {
  FeType *i = feBuiltinType('i');
  struct Case {
    FeExpr *operand;
    int expected; // 0: nothing
  };
  FeExprRef less(binary<FeLessExpr>(constant(i, 1), constant(i, 2)));
  FeExprRef andNode(binary<FeLogicalAndExpr>(constant(i, 1), constant(i, 2)));
  FeExprRef equal(binary<FeEqualExpr>(constant(i, 1), constant(i, 2)));
  FeExprRef add(binary<FeAddExpr>(constant(i, 1), constant(i, 2)));
  const Case cases[] = {{less.node, 3388}, {andNode.node, 3389}, {equal.node, 3390}, {add.node, 0}};
  for (const Case &c : cases) {
    diags.clear();
    feOperandFinishHook(c.operand, 3388, "|", "||");
    if (!c.expected) {
      EXPECT_TRUE(diags.reports.empty());
      continue;
    }
    ASSERT_EQ(diags.numbers(), std::vector<int>{c.expected});
    EXPECT_EQ(diags.insert(0, 0), "|");
    EXPECT_EQ(diags.insert(0, 1), c.operand->operatorText());
    EXPECT_EQ(diags.insert(0, 2), "||");
  }
}

// The check drops the plus node and leaves the operand itself in root, hence the comparison of
// node addresses.
TEST_F(OperatorTyping, UnaryPlusOfAPointerIsThePointer) {
  FeType *pi = FeType::pointerTo(feBuiltinType('i'), nullptr);
  FeExpr *p = constant(pi, 0);
  unary<FeUnaryPlusExpr>(p);
  EXPECT_TRUE(lastOk);
  EXPECT_EQ(root, p);
}

// Negating a pointer fails, with one report and no type on the node, while `!` accepts the same
// operand and yields int.
TEST_F(OperatorTyping, UnaryOperandRules) {
  FeType *pi = FeType::pointerTo(feBuiltinType('i'), nullptr);
  unary<FeNegateExpr>(constant(pi, 0));
  EXPECT_FALSE(lastOk);
  EXPECT_EQ(root->type, nullptr);
  EXPECT_EQ(diags.numbers(), std::vector<int>{3087});
  diags.clear();
  auto *notNode = unary<FeNotExpr>(constant(pi, 0));
  EXPECT_TRUE(lastOk);
  EXPECT_EQ(notNode->type, feBuiltinType('i'));
  EXPECT_TRUE(diags.reports.empty());
}

// `!` of a constant is noted while a statement's controlling expression is checked.
TEST_F(OperatorTyping, NotOfAConstantIsNotedInAControllingExpression) {
  // The states are global, so they are put back after the loop. The loop uses only EXPECT checks:
  // a failing ASSERT would return before the restore.
  const uint8_t saved = feFrontState().functionStates;
  struct Case {
    uint8_t states;
    bool constantOperand;
    bool noted;
  };
  // Either bit is enough, and both together still give a single note. The last row shows that the
  // operand must also be a constant.
  const Case cases[] = {
      {0, true, false},
      {kFeFunctionInSelection, true, true},
      {kFeFunctionInIteration, true, true},
      {kFeFunctionInSelection | kFeFunctionInIteration, true, true},
      {kFeFunctionInSelection | kFeFunctionInIteration, false, false},
  };
  for (const Case &c : cases) {
    diags.clear();
    feFrontState().functionStates = c.states;
    FeExpr *operand = nullptr;
    if (c.constantOperand) {
      operand = constant(feBuiltinType('i'), 1);
    } else {
      operand = makeTypedLeafExpr(nullptr, FeSrcPos{1, 0, 1, 1}, feBuiltinType('i'));
      operand->flags |= kFeExprChecked;
    }
    auto *notNode = unary<FeNotExpr>(operand);
    EXPECT_TRUE(lastOk) << int(c.states);
    EXPECT_EQ(notNode->type, feBuiltinType('i')) << int(c.states);
    EXPECT_EQ(diags.numbers(), c.noted ? std::vector<int>{3131} : std::vector<int>{})
        << int(c.states) << c.constantOperand;
    if (c.constantOperand) {
      EXPECT_EQ(notNode->integerValue(), 0);
    }
  }
  feFrontState().functionStates = saved;
}

TEST_F(OperatorTyping, FoldedPrefixOperatorsArePromotedConstants) {
  auto *neg = unary<FeNegateExpr>(constant(feBuiltinType('c'), 0));
  EXPECT_TRUE(lastOk);
  EXPECT_EQ(neg->type, feBuiltinType('i'));
  EXPECT_TRUE(neg->flags & kFeExprConstant);
  EXPECT_TRUE(neg->flags & kFeExprZero);
  // The zero mark follows the result, not the operand: `~0u` is 0xffffffff, so it is unmarked
  // although its operand is 0.
  auto *compl_ = unary<FeComplementExpr>(constant(feBuiltinType('i', kFeUnsignedMod), 0));
  EXPECT_EQ(compl_->integerValue(), 0xffffffff);
  EXPECT_FALSE(compl_->flags & kFeExprZero);
}

} // namespace
} // namespace orx::fe
