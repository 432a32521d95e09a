// Operator function resolution: operators over class and enumeration operands become calls of
// the user's operator functions, or stay built-in operators; the cache of outcomes.
#include "../src/conversions/fe_operator_call.h"
#include "fakes/fe_defined_types.h"
#include "fakes/fe_recording_diagnostics.h"
#include "fakes/fe_test_tables.h"
#include "fe/fe_check.h"
#include "fe/fe_conversion.h"
#include "fe/fe_decl.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_ident.h"
#include "fe/fe_scope.h"
#include "fe/fe_special_names.h"
#include "fe/fe_type.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace orx::fe {
namespace {

using testing::RecordingDiagnostics;

constexpr int kPlus = 166;
constexpr uint8_t kOperatorCallCallKind = 37;
const FeSrcPos kCallAt{1, 0, 4, 2};

class OperatorCalls : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_STREQ(feSpecialName(kPlus), "__pl");
    savedCompat = feCompatLevel();
    feCompatLevel() = false;
    feOperatorCacheClear();
  }
  void TearDown() override {
    feCompatLevel() = savedCompat;
    feStoreExpr(root, nullptr);
    feOperatorCacheClear();
    classes.clear();
    enums.clear();
    feTearDownFileLevel();
    feConversionCacheClear();
    feFunctionTypesClear();
    feBuiltinTypeCacheClear();
  }
  FeClassType *makeClass(const char *name) { return testing::definedClass(classes, name); }
  FeEnumType *makeEnum(const char *name) { return testing::enumeration(enums, name); }
  // operator+ returning RESULT with PARAMS, a member of CLS or (CLS null) a non-member.
  static FeDecl *plus(FeClassType *cls, FeType *result, std::vector<FeType *> params) {
    FeFunctionType *fn = feNewFunctionType(result);
    for (FeType *p : params) {
      FeParamEntry e;
      e.type = p;
      fn->params.push_back(std::move(e));
    }
    return feDeclareVariable(feOperatorIdent(kPlus), fn, cls, false, false)->decl;
  }
  static FeExpr *value(FeType *type) {
    FeExpr *e = makeTypedLeafExpr(nullptr, kCallAt, type);
    e->flags = (e->flags & ~kFeExprGenerated) | kFeExprChecked | kFeExprLvalue;
    return e;
  }
  // `l + r` written by the user, offered to the operator functions.
  bool resolve(FeType *l, FeType *r) {
    auto *node =
        static_cast<FeBinaryExpr *>(makeBinary<FeAddExpr>(nullptr, kCallAt, value(l), value(r)));
    node->flags &= ~kFeExprGenerated;
    feStoreExpr(root, node);
    return feResolveAssignOperator(root, node->left, node->right);
  }

  testing::ScopedIdentTables tables;
  RecordingDiagnostics diags;
  std::vector<std::unique_ptr<FeClassType>> classes;
  std::vector<std::unique_ptr<FeEnumType>> enums;
  FeExpr *root = nullptr;
  bool savedCompat = false;
};

// `a + b` with a member operator+ taking b's type: a call of a.operator+ with the argument b.
TEST_F(OperatorCalls, MemberOperatorBecomesACall) {
  FeClassType *s = makeClass("S");
  FeDecl *member = plus(s, feBuiltinType('i'), {feBuiltinType('d')});
  ASSERT_TRUE(resolve(s, feBuiltinType('d')));
  EXPECT_TRUE(diags.reports.empty());
  ASSERT_EQ(root->kindCode(), kOperatorCallCallKind);
  auto *call = static_cast<FeCallExpr *>(root);
  EXPECT_EQ(call->type, feBuiltinType('i'));
  EXPECT_TRUE(call->flags & kFeExprChecked);
  auto *dot = dynamic_cast<FeDotExpr *>(call->operand);
  ASSERT_NE(dot, nullptr);
  EXPECT_EQ(dot->left->type, s);
  auto *name = dynamic_cast<FeNameExpr *>(dot->right);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->decl, member);
  ASSERT_EQ(call->args.size(), 1u);
  EXPECT_EQ(call->args.first->node->type, feBuiltinType('d'));
}

// A non-member operator takes the object as its first argument.
TEST_F(OperatorCalls, NonMemberOperatorTakesBothOperands) {
  FeClassType *s = makeClass("S");
  FeDecl *free = plus(nullptr, s, {s, feBuiltinType('i')});
  ASSERT_TRUE(resolve(s, feBuiltinType('i')));
  ASSERT_EQ(root->kindCode(), kOperatorCallCallKind);
  auto *call = static_cast<FeCallExpr *>(root);
  auto *name = dynamic_cast<FeNameExpr *>(call->operand);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->decl, free);
  ASSERT_EQ(call->args.size(), 2u);
  EXPECT_EQ(call->args.first->node->type, s);
  EXPECT_EQ(call->type, s);
}

// Enumeration operands without a better operator function keep the built-in operator, with its
// conversions applied; at the compatible level no operator function is looked for.
TEST_F(OperatorCalls, EnumerationOperandsKeepTheBuiltinOperator) {
  FeEnumType *e = makeEnum("E");
  FeEnumType *f = makeEnum("F");
  plus(nullptr, feBuiltinType('i'), {f, feBuiltinType('i')});
  EXPECT_FALSE(resolve(e, feBuiltinType('i')));
  EXPECT_EQ(root->kindCode(), 16);
  EXPECT_TRUE(diags.reports.empty());
  // A user operator that fits better is chosen ...
  plus(nullptr, feBuiltinType('l'), {e, feBuiltinType('i')});
  EXPECT_TRUE(resolve(e, feBuiltinType('i')));
  EXPECT_EQ(root->kindCode(), kOperatorCallCallKind);
  // ... but never at the compatible level.
  feCompatLevel() = true;
  EXPECT_FALSE(resolve(e, feBuiltinType('i')));
  EXPECT_EQ(root->kindCode(), 16);
  // Plain arithmetic operands are not offered at all.
  feCompatLevel() = false;
  EXPECT_FALSE(resolve(feBuiltinType('i'), feBuiltinType('i')));
}

// No single best of the user's operator and the built-in one is reported, and the node becomes a
// call without a function, which its own check refuses.
TEST_F(OperatorCalls, NoBestCandidateIsReported) {
  FeEnumType *e = makeEnum("E");
  plus(nullptr, feBuiltinType('i'), {e, feBuiltinType('l')});
  EXPECT_TRUE(resolve(e, feBuiltinType('i')));
  ASSERT_GE(diags.reports.size(), 3u);
  EXPECT_EQ(diags.reports[0].number, 3231);
  EXPECT_EQ(diags.reports[1].number, 3156); // the built-in candidate, added last, is listed first
  EXPECT_EQ(diags.reports[2].number, 3232);
  EXPECT_EQ(root->kindCode(), kOperatorCallCallKind);
  EXPECT_EQ(root->type, nullptr);
}

// A second `a + b` over the same operand types takes the cached outcome without resolving again;
// a class definition that completes forgets it.
TEST_F(OperatorCalls, SecondResolutionUsesTheCache) {
  FeClassType *s = makeClass("S");
  FeDecl *member = plus(s, feBuiltinType('i'), {feBuiltinType('d')});
  ASSERT_TRUE(resolve(s, feBuiltinType('d')));
  FeDecl *cached = nullptr;
  int winners = 0;
  FeExpr *probe = value(s);
  FeExprRef keep(probe);
  FeExpr *argument = value(feBuiltinType('d'));
  FeExprRef keepArgument(argument);
  ASSERT_TRUE(feOperatorCacheFind(feOperatorIdent(kPlus), probe, argument, &cached, &winners));
  EXPECT_EQ(cached, member);
  EXPECT_EQ(winners, 1);
  // The function no longer fits a double: the cache still answers it.
  static_cast<FeFunctionType *>(member->type)->params[0].type = FeType::pointerTo(s, nullptr);
  EXPECT_TRUE(resolve(s, feBuiltinType('d')));
  EXPECT_EQ(static_cast<FeNameExpr *>(
                static_cast<FeDotExpr *>(static_cast<FeCallExpr *>(root)->operand)->right)
                ->decl,
            member);
  // Another operand kind misses.
  FeExpr *rvalue = makeTypedLeafExpr(nullptr, kCallAt, s);
  FeExprRef keepRvalue(rvalue);
  EXPECT_FALSE(feOperatorCacheFind(feOperatorIdent(kPlus), rvalue, argument, &cached, &winners));
  EXPECT_FALSE(feOperatorCacheFind(feOperatorIdent(kPlus), probe, nullptr, &cached, &winners));
  makeClass("Later"); // a definition completes
  EXPECT_FALSE(feOperatorCacheFind(feOperatorIdent(kPlus), probe, argument, &cached, &winners));
  diags.clear();
  EXPECT_TRUE(resolve(s, feBuiltinType('d')));
  EXPECT_EQ(root->kindCode(), kOperatorCallCallKind); // no function: the call reports when checked
  EXPECT_FALSE(diags.reports.empty());
}

// The operator function named by token KIND returning RESULT with PARAMS, a member of CLS or (CLS
// null) a non-member.
FeDecl *declareOperator(int kind, FeClassType *cls, FeType *result, std::vector<FeType *> params) {
  FeFunctionType *fn = feNewFunctionType(result);
  for (FeType *p : params) {
    FeParamEntry e;
    e.type = p;
    fn->params.push_back(std::move(e));
  }
  return feDeclareVariable(feOperatorIdent(kind), fn, cls, false, false)->decl;
}

// The declaration that the call in ROOT calls: through `object.f` for a member, else directly.
FeDecl *calledDecl(FeExpr *root) {
  auto *call = dynamic_cast<FeCallExpr *>(root);
  if (!call)
    return nullptr;
  FeExpr *callee = call->operand;
  if (auto *dot = dynamic_cast<FeDotExpr *>(callee))
    callee = dot->right;
  auto *name = dynamic_cast<FeNameExpr *>(callee);
  return name ? name->decl : nullptr;
}

// The checks of the one-operand operators offer a class operand to the user's operator function
// first: the node becomes the checked call, typed by the function.
TEST_F(OperatorCalls, UnaryOperatorChecksCallTheMemberOperator) {
  struct Case {
    int token;
    FeExpr *(*make)(FeExpr *);
  };
  const Case cases[] = {
      {166, [](FeExpr *o) { return makeOperand<FeUnaryPlusExpr>(nullptr, kCallAt, o); }},
      {167, [](FeExpr *o) { return makeOperand<FeNegateExpr>(nullptr, kCallAt, o); }},
      {174, [](FeExpr *o) { return makeOperand<FeComplementExpr>(nullptr, kCallAt, o); }},
      {188, [](FeExpr *o) { return makeOperand<FeNotExpr>(nullptr, kCallAt, o); }},
      {163, [](FeExpr *o) { return makeOperand<FeIndirectExpr>(nullptr, kCallAt, o); }},
      {170, [](FeExpr *o) { return makeOperand<FeAddressOfExpr>(nullptr, kCallAt, o); }},
  };
  FeClassType *s = makeClass("S");
  FeType *results[] = {feBuiltinType('d'), feBuiltinType('l'), feBuiltinType('s'),
                       feBuiltinType('c'), feBuiltinType('f'), feBuiltinType('L')};
  int n = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.token);
    FeDecl *member = declareOperator(c.token, s, results[n], {});
    FeExpr *node = c.make(value(s));
    node->flags &= ~kFeExprGenerated;
    feStoreExpr(root, node);
    EXPECT_TRUE(root->check(0, root));
    EXPECT_TRUE(diags.reports.empty());
    ASSERT_EQ(root->kindCode(), kOperatorCallCallKind);
    EXPECT_EQ(calledDecl(root), member);
    EXPECT_EQ(root->type, results[n]);
    EXPECT_EQ(static_cast<FeCallExpr *>(root)->args.size(), 0u);
    ++n;
  }
}

// A non-member operator of one operand takes the operand as its argument; an enumeration operand
// without one keeps the built-in operator and its promotion.
TEST_F(OperatorCalls, UnaryNonMemberOperatorAndPlainEnumeration) {
  FeClassType *s = makeClass("S");
  FeDecl *free = declareOperator(174, nullptr, s, {s});
  FeExpr *node = makeOperand<FeComplementExpr>(nullptr, kCallAt, value(s));
  node->flags &= ~kFeExprGenerated;
  feStoreExpr(root, node);
  EXPECT_TRUE(root->check(0, root));
  ASSERT_EQ(root->kindCode(), kOperatorCallCallKind);
  EXPECT_EQ(calledDecl(root), free);
  ASSERT_EQ(static_cast<FeCallExpr *>(root)->args.size(), 1u);
  EXPECT_EQ(static_cast<FeCallExpr *>(root)->args.first->node->type, s);

  FeEnumType *e = makeEnum("E");
  node = makeOperand<FeNegateExpr>(nullptr, kCallAt, value(e));
  node->flags &= ~kFeExprGenerated;
  feStoreExpr(root, node);
  EXPECT_TRUE(root->check(0, root));
  EXPECT_EQ(root->kindCode(), 26);
  EXPECT_EQ(root->type, feBuiltinType('i'));
  EXPECT_TRUE(diags.reports.empty());
}

// `&x` of a declaration reference that carries the no-operator mark (the front end's helper and
// qualified names) takes the address although an operator& exists.
TEST_F(OperatorCalls, MarkedReferenceIsNotOfferedToOperatorAddress) {
  FeClassType *s = makeClass("S");
  declareOperator(170, s, feBuiltinType('i'), {});
  FeBinding *var = feDeclareVariable(feIdentLookupConcat("x", ""), s, nullptr, false, false);
  for (const bool marked : {true, false}) {
    SCOPED_TRACE(marked);
    FeExpr *ref = makeDeclRefExpr(nullptr, kCallAt, var, nullptr, nullptr);
    ref->type = s;
    ref->flags = (ref->flags & ~kFeExprGenerated) | kFeExprChecked | kFeExprLvalue;
    if (marked)
      ref->flags |= 0x04000000;
    FeExpr *node = makeOperand<FeAddressOfExpr>(nullptr, kCallAt, ref);
    node->flags &= ~kFeExprGenerated;
    feStoreExpr(root, node);
    EXPECT_TRUE(root->check(0, root));
    EXPECT_TRUE(diags.reports.empty());
    if (marked) {
      EXPECT_EQ(root->kindCode(), 31);
      ASSERT_NE(root->type, nullptr);
      EXPECT_TRUE(root->type->isPointer());
    } else {
      EXPECT_EQ(root->kindCode(), kOperatorCallCallKind);
      EXPECT_EQ(root->type, feBuiltinType('i'));
    }
  }
}

// The two-operand checks (arithmetic and `->*`) hand class operands to the operator functions.
TEST_F(OperatorCalls, BinaryChecksCallTheOperatorFunction) {
  FeClassType *s = makeClass("S");
  FeDecl *times = declareOperator(163, s, feBuiltinType('d'), {feBuiltinType('i')});
  FeDecl *arrowStar = declareOperator(181, nullptr, feBuiltinType('l'), {s, feBuiltinType('i')});
  struct Case {
    FeExpr *(*make)(FeExpr *, FeExpr *);
    FeDecl *expected;
    FeType *type;
  };
  const Case cases[] = {
      {[](FeExpr *l, FeExpr *r) { return makeBinary<FeMultiplyExpr>(nullptr, kCallAt, l, r); },
       times, feBuiltinType('d')},
      {[](FeExpr *l, FeExpr *r) {
         return makeBinary<FeArrowMemberPtrExpr>(nullptr, kCallAt, l, r);
       },
       arrowStar, feBuiltinType('l')},
  };
  for (const Case &c : cases) {
    FeExpr *node = c.make(value(s), value(feBuiltinType('i')));
    node->flags &= ~kFeExprGenerated;
    feStoreExpr(root, node);
    EXPECT_TRUE(root->check(0, root));
    EXPECT_TRUE(diags.reports.empty());
    ASSERT_EQ(root->kindCode(), kOperatorCallCallKind);
    EXPECT_EQ(calledDecl(root), c.expected);
    EXPECT_EQ(root->type, c.type);
  }
}

} // namespace
} // namespace orx::fe
