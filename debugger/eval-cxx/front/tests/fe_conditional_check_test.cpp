// The conditional's check where the parser cannot lead: a throwing branch, the common type of
// pointer branches, and the values of constant conditionals.
#include "fakes/fe_recording_diagnostics.h"
#include "fakes/fe_test_tables.h"
#include "fe/fe_check.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_type.h"

#include <gtest/gtest.h>

namespace orx::fe {
namespace {

const FeSrcPos kAt{1, 0, 3, 4};

class ConditionalCheck : public ::testing::Test {
protected:
  void SetUp() override { feResetMessageCounts(); }
  void TearDown() override {
    feResetMessageCounts();
    feBuiltinTypeCacheClear();
    EXPECT_EQ(feLiveExprCount(), liveAtStart);
  }
  static FeExpr *value(FeType *type, uint32_t marks = 0) {
    FeExpr *e = makeTypedLeafExpr(nullptr, kAt, type);
    e->flags = (e->flags & ~kFeExprGenerated) | marks | kFeExprChecked;
    return e;
  }
  static FeExpr *thrown() {
    auto *t = makeOperand<FeThrowExpr>(nullptr, kAt, value(feBuiltinType('i')));
    t->type = feBuiltinType('v');
    t->flags |= kFeExprChecked;
    return t;
  }
  static FeExpr *constant(int64_t v) {
    FeExpr *e =
        makeIntConstExpr(nullptr, kAt, static_cast<uint32_t>(v),
                         static_cast<uint32_t>(static_cast<uint64_t>(v) >> 32), feBuiltinType('i'));
    static_cast<FeIntConstExpr *>(e)->value = v;
    return e;
  }

  testing::ScopedIdentTables tables;
  testing::RecordingDiagnostics diagnostics;
  long liveAtStart = feLiveExprCount();
};

// c ? throw : x becomes (c ? throw : (void)0), x, whose value is x's.
TEST_F(ConditionalCheck, AThrowingBranchMovesIntoAComma) {
  for (bool throwFirst : {true, false}) {
    FeExpr *other = value(feBuiltinType('l'), kFeExprLvalue);
    FeExpr *t = thrown();
    FeExprRef h(makeConditionalExpr(nullptr, kAt, value(feBuiltinType('i')), throwFirst ? t : other,
                                    throwFirst ? other : t));
    ASSERT_TRUE(h.node->check(0, h.node)) << throwFirst;
    ASSERT_EQ(h.node->kindCode(), FeCommaExpr::kKind);
    auto *comma = static_cast<FeCommaExpr *>(h.node);
    EXPECT_EQ(comma->right, other);
    EXPECT_EQ(comma->type, feBuiltinType('l'));
    EXPECT_TRUE(comma->flags & kFeExprNotConstantExpr);
    ASSERT_EQ(comma->left->kindCode(), FeConditionalExpr::kKind);
    auto *test = static_cast<FeConditionalExpr *>(comma->left);
    EXPECT_EQ(throwFirst ? test->middle : test->last, t);
    FeExpr *zero = throwFirst ? test->last : test->middle;
    EXPECT_EQ(zero->kindCode(), 47);
    EXPECT_EQ(zero->type, feBuiltinType('v'));
    EXPECT_TRUE(diagnostics.reports.empty());
  }
}

TEST_F(ConditionalCheck, BothBranchesThrowingIsAskedOfTheNode) {
  FeExprRef h(makeConditionalExpr(nullptr, kAt, value(feBuiltinType('i')), thrown(), thrown()));
  EXPECT_EQ(h.node->queryZero41(), 1u);
  FeExprRef one(
      makeConditionalExpr(nullptr, kAt, value(feBuiltinType('i')), thrown(), constant(1)));
  EXPECT_EQ(one.node->queryZero41(), 0u);
}

// The common type of two pointer branches, by the pointees' qualifiers.
TEST_F(ConditionalCheck, PointerBranchesMeetInTheirCompositeType) {
  FeType *i = feBuiltinType('i');
  FeType *ci = FeType::qualifiedVariant(true, false, i);
  FeType *vi = FeType::qualifiedVariant(false, true, i);
  FeType *v = feBuiltinType('v');
  FeType *c = feBuiltinType('c');
  struct Case {
    FeType *a, *b;
    const char *type; // "-" for none
  };
  const Case cases[] = {
      {FeType::pointerTo(i, nullptr), FeType::pointerTo(ci, nullptr), "const int*"},
      {FeType::pointerTo(ci, nullptr), FeType::pointerTo(vi, nullptr), "const volatile int*"},
      {FeType::pointerTo(v, nullptr), FeType::pointerTo(ci, nullptr), "const void*"},
      {FeType::pointerTo(i, nullptr), FeType::pointerTo(v, nullptr), "void*"},
      {FeType::pointerTo(i, nullptr), FeType::pointerTo(c, nullptr), "-"},
  };
  for (const Case &k : cases) {
    diagnostics.clear();
    FeExprRef h(makeConditionalExpr(nullptr, kAt, value(i), value(k.a), value(k.b)));
    h.node->check(0, h.node);
    const std::string got = h.node->type ? h.node->type->declText() : "-";
    EXPECT_EQ(got, k.type) << k.a->declText() << " : " << k.b->declText();
    EXPECT_EQ(diagnostics.numbers().size(), got == "-" ? 1u : 0u);
  }
}

// Under the modes that name a target, a branch that is an accessor's is refused (3550).
TEST_F(ConditionalCheck, AnAccessorBranchIsRefusedWhenATargetIsNamed) {
  FeType *i = feBuiltinType('i');
  for (uint32_t mode : {0x40u, 0x400u, 0u}) {
    diagnostics.clear();
    FeExprRef h(makeConditionalExpr(nullptr, kAt, value(i), value(i, kFeExprAccessor), value(i)));
    const bool checked = h.node->check(mode, h.node);
    EXPECT_EQ(checked, mode == 0) << mode;
    EXPECT_EQ(diagnostics.numbers(), mode ? std::vector<int>{3550} : std::vector<int>{}) << mode;
  }
}

// The side-effect part of a branch is hoisted within the branch, not out of the conditional.
TEST_F(ConditionalCheck, BranchSideEffectsStayInTheirBranch) {
  FeType *i = feBuiltinType('i');
  FeExpr *branch = value(i);
  FeExpr *effect = value(i);
  feStoreExpr(branch->operandBlock().sideEffect, effect);
  FeExprRef h(makeConditionalExpr(nullptr, kAt, value(i), branch, value(i)));
  FeExpr *node = h.node;
  h.node->hoistPass(h.node);
  EXPECT_EQ(h.node, node); // the conditional keeps its place
  auto *c = static_cast<FeConditionalExpr *>(h.node);
  EXPECT_EQ(c->middle, effect);
  ASSERT_NE(effect->block, nullptr);
  EXPECT_EQ(effect->block->baseOperand, branch);
  EXPECT_TRUE(c->flags & kFeExprHoisted);
}

// A constant condition's value is the chosen branch's, folded once the node is typed.
TEST_F(ConditionalCheck, ConstantConditionsChooseTheirBranch) {
  for (int64_t c : {0, 7, -1}) {
    FeExprRef h(makeConditionalExpr(nullptr, kAt, constant(c), constant(10), constant(20)));
    EXPECT_EQ(h.node->integerValue(), c ? 10 : 20);
    ASSERT_TRUE(h.node->check(0, h.node));
    EXPECT_EQ(h.node->kindCode(), 47); // the chosen constant itself
    EXPECT_EQ(h.node->integerValue(), c ? 10 : 20);
    EXPECT_TRUE(h.node->flags & kFeExprConstant);
    EXPECT_FALSE(h.node->flags & kFeExprNotConstantExpr);
  }
}

} // namespace
} // namespace orx::fe
