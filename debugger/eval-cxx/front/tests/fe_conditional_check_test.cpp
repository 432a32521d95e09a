// The conditional's check where the parser cannot lead: a throwing branch, the common type of
// pointer branches, and the values of constant conditionals.
#include "fakes/fe_recording_diagnostics.h"
#include "fakes/fe_test_tables.h"
#include "fe/fe_check.h"
#include "fe/fe_decl.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_function_decl.h"
#include "fe/fe_ident.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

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
  // A copy of the object a pointer points to: a value, but no temporary of its own.
  static FeExpr *copyThroughPointer(FeType *type) {
    FeExpr *star = makeIndirectExpr(nullptr, kAt, value(FeType::pointerTo(type, nullptr)));
    star->type = type;
    star->flags |= kFeExprChecked;
    FeExpr *e = value(type);
    e->setPrimaryOperand(star);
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

// Under the same modes a branch that is a bit field (one the debug records give) is refused
// (3166) with the field's printed name.
TEST_F(ConditionalCheck, ABitFieldBranchIsRefusedWhenATargetIsNamed) {
  FeType *i = feBuiltinType('i');
  FeMemberVarDecl bits(identLookup("bits", -1, true), nullptr);
  bits.type = i;
  bits.setBitField(3, 0, false);
  for (uint32_t mode : {0x40u, 0x400u, 0u}) {
    diagnostics.clear();
    auto *name = new FeNameExpr(nullptr, kAt);
    name->ident = bits.ident;
    name->decl = &bits;
    name->type = i;
    name->flags |= kFeExprChecked | kFeExprLvalue;
    FeExprRef h(makeConditionalExpr(nullptr, kAt, value(i), value(i), name));
    const bool checked = h.node->check(mode, h.node);
    EXPECT_EQ(checked, mode == 0) << mode;
    EXPECT_EQ(diagnostics.numbers(), mode ? std::vector<int>{3166} : std::vector<int>{}) << mode;
    if (mode)
      EXPECT_EQ(diagnostics.insert(0, 0), "bits:3") << mode;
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

// Taking the conditional's address takes both branches' addresses.
TEST_F(ConditionalCheck, TheAddressMarkReachesBothBranches) {
  FeType *i = feBuiltinType('i');
  FeDecl *a = feDeclareVariable(identLookup("a", -1, true), i, nullptr, false, false)->decl;
  FeDecl *b = feDeclareVariable(identLookup("b", -1, true), i, nullptr, false, false)->decl;
  FeExpr *na = makeDeclRefExpr(nullptr, kAt, nullptr, a->ident, a);
  FeExpr *nb = makeDeclRefExpr(nullptr, kAt, nullptr, b->ident, b);
  FeExprRef h(makeConditionalExpr(nullptr, kAt, value(i), na, nb));
  h.node->markAddressTaken();
  EXPECT_TRUE(na->flags & kFeNameAddressTaken);
  EXPECT_TRUE(nb->flags & kFeNameAddressTaken);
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

// Class results that are not lvalues: built in one temporary of the result class.
class ConditionalClassResult : public ConditionalCheck {
protected:
  void TearDown() override {
    classes.clear();
    feTearDownFileLevel();
    feFunctionTypesClear();
    ConditionalCheck::TearDown();
  }
  FeClassType *make(const char *name, uint32_t classFlags = 0) {
    classes.push_back(std::make_unique<FeClassType>(identLookup(name, -1, true)));
    FeClassType *c = classes.back().get();
    c->markDefined();
    c->setSize(8);
    c->kindWord |= kFeKindLaidOut;
    c->classFlags |= classFlags;
    return c;
  }
  // A class value built on a temporary of its own (its base operand).
  static FeExpr *onTemporary(FeType *type) {
    FeExpr *e = value(type);
    feStoreExpr(e->operandBlock().baseOperand, makeTypedLeafExpr(nullptr, kAt, type));
    return e;
  }
  std::vector<std::unique_ptr<FeClassType>> classes;
};

TEST_F(ConditionalClassResult, BranchesOnTemporariesShareOneTemporary) {
  FeClassType *c = make("C");
  FeExpr *a = onTemporary(c);
  FeExpr *b = onTemporary(c);
  FeExprRef h(makeConditionalExpr(nullptr, kAt, value(feBuiltinType('i')), a, b));
  FeExpr *node = h.node;
  ASSERT_TRUE(h.node->check(0, h.node));
  ASSERT_EQ(h.node, node); // still the plain conditional
  ASSERT_NE(node->block, nullptr);
  FeExpr *shared = node->block->baseOperand;
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(shared->kindCode(), 52);
  EXPECT_EQ(shared->type, c);
  EXPECT_EQ(a->block->baseOperand, shared);
  EXPECT_EQ(b->block->baseOperand, shared);
  EXPECT_EQ(static_cast<FeConditionalExpr *>(node)->middle, a);
  EXPECT_TRUE(diagnostics.reports.empty());
}

// A branch whose side effect is based on another node than the other branch's temporary keeps
// the branches apart: they are assigned to a new temporary instead.
TEST_F(ConditionalClassResult, ABranchUsingAnotherTemporaryIsAssigned) {
  // With constructors the branch's own temporary is not constructed in the node's place.
  FeClassType *c = make("C", FeClassType::kHasConstructors);
  FeExpr *a = onTemporary(c);
  FeExpr *effect = value(c);
  feStoreExpr(effect->operandBlock().baseOperand, value(c));
  feStoreExpr(a->operandBlock().sideEffect, effect);
  FeExprRef h(makeConditionalExpr(nullptr, kAt, value(feBuiltinType('i')), a, onTemporary(c)));
  h.node->check(0, h.node);
  ASSERT_EQ(h.node->kindCode(), FeConditionalExpr::kKind);
  auto *node = static_cast<FeConditionalExpr *>(h.node);
  EXPECT_EQ(node->middle->kindCode(), 1); // an assignment
}

TEST_F(ConditionalClassResult, OtherBranchesAreAssignedToTheNodesTemporary) {
  FeClassType *c = make("C");
  // Values that are no temporaries of their own (one would be constructed in the node's place).
  FeExpr *a = copyThroughPointer(c);
  FeExpr *b = copyThroughPointer(c);
  FeExprRef h(makeConditionalExpr(nullptr, kAt, value(feBuiltinType('i')), a, b));
  FeExpr *node = h.node;
  h.node->check(0, h.node);
  ASSERT_EQ(h.node, node); // no constructor to call: no comma in front
  auto *cond = static_cast<FeConditionalExpr *>(node);
  ASSERT_NE(node->block, nullptr);
  FeExpr *temp = node->block->baseOperand;
  ASSERT_NE(temp, nullptr);
  EXPECT_EQ(temp->kindCode(), 52);
  EXPECT_EQ(temp->type, c);
  const std::pair<FeExpr *, FeExpr *> branches[] = {{cond->middle, a}, {cond->last, b}};
  for (auto [branch, original] : branches) {
    ASSERT_EQ(branch->kindCode(), 1);
    auto *store = static_cast<FeAssignExpr *>(branch);
    EXPECT_EQ(store->left, temp);
    EXPECT_EQ(store->right, original);
    EXPECT_TRUE(store->flags & 0x400000u);
    EXPECT_TRUE(store->flags & kFeExprChecked);
  }
  EXPECT_TRUE(diagnostics.reports.empty());
}

// A class with constructors gets its temporary constructed first, joined in front with a comma;
// bound to a reference, the temporary is a declared variable.
TEST_F(ConditionalClassResult, AConstructedTemporaryComesFirst) {
  FeClassType *c = make("C", FeClassType::kHasConstructors);
  FeFunctionType *fn = feNewFunctionType(FeType::pointerTo(c, nullptr));
  auto ct = std::make_unique<FeFunctionDecl>(identLookup("__ct", -1, true), c);
  ct->type = fn;
  feEnterDecl(ct.release(), c->constructors, c, false, kFeBindDeclared);
  ASSERT_NE(c->constructors, nullptr);
  for (uint32_t mode : {0u, uint32_t{kFeModeBoundToReference}}) {
    diagnostics.clear();
    FeExprRef h(makeConditionalExpr(nullptr, kAt, value(feBuiltinType('i')), value(c), value(c)));
    FeExpr *node = h.node;
    h.node->check(mode, h.node);
    ASSERT_EQ(h.node->kindCode(), FeCommaExpr::kKind) << mode;
    auto *comma = static_cast<FeCommaExpr *>(h.node);
    EXPECT_EQ(comma->right, node) << mode;
    ASSERT_EQ(comma->left->kindCode(), 37) << mode;
    auto *call = static_cast<FeCallExpr *>(comma->left);
    EXPECT_TRUE(call->constructorCall);
    ASSERT_EQ(call->operand->kindCode(), 44) << mode; // temporary.constructor
    FeExpr *temp = node->block->baseOperand;
    EXPECT_EQ(static_cast<FeDotExpr *>(call->operand)->left, temp) << mode;
    auto *leaf = static_cast<FeTypedLeafExpr *>(temp);
    if (mode) {
      ASSERT_NE(leaf->operand, nullptr);
      EXPECT_EQ(leaf->operand->kindCode(), 42); // the declared temporary's name
      EXPECT_EQ(diagnostics.numbers(), std::vector<int>{3350});
    } else {
      EXPECT_EQ(leaf->operand, nullptr);
      EXPECT_TRUE(diagnostics.reports.empty());
    }
  }
}

// A class whose copies are not plain storage copies is taken through the branches' addresses
// when both branches designate objects; the result is no lvalue.
TEST_F(ConditionalClassResult, ACopiedClassIsTakenThroughAddresses) {
  FeClassType *c = make("C", 0x1 | 0x8000); // complete, with an assignment operator
  FeExprRef h(makeConditionalExpr(nullptr, kAt, value(feBuiltinType('i')),
                                  value(c, kFeExprLvalueCompanion),
                                  value(c, kFeExprLvalueCompanion)));
  h.node->check(0, h.node);
  ASSERT_EQ(h.node->kindCode(), 30); // *(c ? &a : &b)
  EXPECT_FALSE(h.node->flags & kFeExprLvalue);
  auto *inner = static_cast<FeIndirectExpr *>(h.node)->operand;
  ASSERT_EQ(inner->kindCode(), FeConditionalExpr::kKind);
  EXPECT_EQ(static_cast<FeConditionalExpr *>(inner)->middle->kindCode(), 31);
}

TEST_F(ConditionalClassResult, TheTemporaryKeepsQualifiersAnAssignmentOperatorHas) {
  FeClassType *plain = make("P", 0x8000);
  FeClassType *matching = make("M", 0x8000);
  FeClassType *unsearched = make("U");
  for (FeClassType *cls : {plain, matching, unsearched}) {
    FeFunctionType *fn = feNewFunctionType(FeType::referenceTo(cls));
    fn->qualifiers = cls == plain ? uint8_t{0} : uint8_t{kFeKindConst};
    feDeclareVariable(feOperatorIdent(173), fn, cls, false, false);
  }
  struct Case {
    FeClassType *cls;
    bool isConst, isVolatile;
    bool kept;
  };
  const Case cases[] = {
      {plain, true, false, false},     {matching, true, false, true},
      {matching, true, true, false},   {unsearched, true, false, false},
      {matching, false, false, false}, // unqualified: the class itself
  };
  for (const Case &k : cases) {
    FeType *t = k.isConst || k.isVolatile ? FeType::qualifiedVariant(k.isConst, k.isVolatile, k.cls)
                                          : static_cast<FeType *>(k.cls);
    EXPECT_EQ(feTemporaryClassType(t), k.kept ? t : static_cast<FeType *>(k.cls))
        << k.cls->name->text << k.isConst << k.isVolatile;
  }
}

} // namespace
} // namespace orx::fe
