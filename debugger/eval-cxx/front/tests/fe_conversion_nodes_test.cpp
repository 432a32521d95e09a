// The checks of the conversion nodes: a base conversion at offset 0 leaves its operand, one at
// another offset stays (never null over an address), a virtual base is always reached through its
// pointer; scalar conversions of constants are constants; a temporary takes its operand's type.
#include "fakes/fe_recording_diagnostics.h"
#include "fakes/fe_test_tables.h"
#include "fe/fe_check.h"
#include "fe/fe_decl.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_hidden_members.h"
#include "fe/fe_ident.h"
#include "fe/fe_type.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace orx::fe {
namespace {

class ConversionNodes : public ::testing::Test {
protected:
  void TearDown() override {
    classes.clear();
    feTearDownFileLevel();
    feFunctionTypesClear();
    feBuiltinTypeCacheClear();
  }
  FeClassType *make(const char *name, std::vector<FeBaseEntry> bases = {}) {
    classes.push_back(std::make_unique<FeClassType>(identLookup(name, -1, true)));
    FeClassType *c = classes.back().get();
    c->bases = std::move(bases);
    c->markDefined();
    c->setSize(16);
    c->kindWord |= kFeKindLaidOut;
    return c;
  }
  static FeExpr *value(FeType *type) {
    FeExpr *e = makeTypedLeafExpr(nullptr, FeSrcPos{}, type);
    e->flags |= kFeExprChecked;
    return e;
  }
  testing::ScopedIdentTables tables;
  testing::RecordingDiagnostics diagnostics;
  std::vector<std::unique_ptr<FeClassType>> classes;
};

TEST_F(ConversionNodes, BaseConversionsStayOnlyWhenTheyMoveThePointer) {
  FeClassType *first = make("First");
  FeClassType *second = make("Second");
  FeClassType *d = make("D", {{first, 0, 0}, {second, 4, 0}});
  FeType *pd = FeType::pointerTo(d, nullptr);
  {
    // To the base at 0: the operand itself, with the base's pointer type.
    FeExpr *operand = value(pd);
    FeExprRef h(makeBasePathConvertExpr(nullptr, FeSrcPos{}, FeType::pointerTo(first, nullptr),
                                        operand, 0, nullptr));
    EXPECT_TRUE(h.node->check(0, h.node));
    EXPECT_EQ(h.node, operand);
    EXPECT_STREQ(h.node->type->declText(), "First*");
  }
  {
    // To the base at 4: kept, and over a pointer that may be null no mark.
    FeExprRef h(makeBasePathConvertExpr(nullptr, FeSrcPos{}, FeType::pointerTo(second, nullptr),
                                        value(pd), 0, nullptr));
    EXPECT_TRUE(h.node->check(0, h.node));
    ASSERT_EQ(h.node->kindCode(), 55);
    EXPECT_EQ(static_cast<FeBasePathConvertExpr *>(h.node)->offset, 4u);
    EXPECT_FALSE(h.node->flags & 0x01000000);
  }
  {
    // Over `&d`: never null. A const object keeps its qualifier in the base's pointer.
    FeType *cd = FeType::qualifiedVariant(true, false, d);
    FeVarDecl object(identLookup("obj", -1, true), nullptr);
    object.type = cd;
    FeExpr *name = makeDeclRefExpr(nullptr, FeSrcPos{}, nullptr, nullptr, &object);
    name->flags |= kFeExprLvalue;
    FeExpr *address = makeAddressOfExpr(nullptr, FeSrcPos{}, name);
    FeExprRef h(makeBasePathConvertExpr(nullptr, FeSrcPos{}, FeType::pointerTo(second, nullptr),
                                        address, 0, nullptr));
    EXPECT_TRUE(h.node->check(0, h.node));
    ASSERT_EQ(h.node->kindCode(), 55);
    EXPECT_TRUE(h.node->flags & 0x01000000);
    EXPECT_STREQ(h.node->type->declText(), "const Second*");
  }
  {
    // Back from the base at 4 (a cast): kept; from the base at 0: the operand.
    FeExprRef h(makeReversePathConvertExpr(nullptr, FeSrcPos{}, pd,
                                           value(FeType::pointerTo(second, nullptr))));
    EXPECT_TRUE(h.node->check(0, h.node));
    ASSERT_EQ(h.node->kindCode(), 56);
    EXPECT_EQ(static_cast<FeReversePathConvertExpr *>(h.node)->offset, 4u);
    FeExpr *operand = value(FeType::pointerTo(first, nullptr));
    FeExprRef back(makeReversePathConvertExpr(nullptr, FeSrcPos{}, pd, operand));
    EXPECT_TRUE(back.node->check(0, back.node));
    EXPECT_EQ(back.node, operand);
    EXPECT_EQ(back.node->type, pd);
  }
}

TEST_F(ConversionNodes, AVirtualBaseIsReachedThroughItsPointerEvenAtOffsetZero) {
  FeClassType *vb = make("VB");
  FeClassType *d = make("VD", {{vb, 0, 1}});
  feDeclareVirtualBasePointer(*vb, *d)->setMemberOffset(8);
  FeExprRef h(makeBasePathConvertExpr(nullptr, FeSrcPos{}, FeType::pointerTo(vb, nullptr),
                                      value(FeType::pointerTo(d, nullptr)), 0, nullptr));
  EXPECT_TRUE(h.node->check(0, h.node));
  ASSERT_EQ(h.node->kindCode(), 55);
  EXPECT_EQ(static_cast<FeBasePathConvertExpr *>(h.node)->pointerDisplacement, 8u);
}

TEST_F(ConversionNodes, AnIncompleteClassLeavesTheConversionWithoutType) {
  FeClassType *base = make("Base");
  FeClassType *open = make("Open", {{base, 4, 0}});
  open->defined = false;
  open->layoutFlags = 0;
  FeExprRef h(makeBasePathConvertExpr(nullptr, FeSrcPos{}, FeType::pointerTo(base, nullptr),
                                      value(FeType::pointerTo(open, nullptr)), 0, nullptr));
  EXPECT_FALSE(h.node->check(0, h.node));
  EXPECT_EQ(h.node->type, nullptr);
}

TEST_F(ConversionNodes, ScalarConversionsOfConstantsAreConstants) {
  FeType *i = feBuiltinType('i');
  FeType *c = feBuiltinType('c');
  FeExprRef h(
      makeConvertExpr(nullptr, FeSrcPos{}, c, makeIntConstExpr(nullptr, FeSrcPos{}, 300, 0, i)));
  EXPECT_TRUE(h.node->check(0, h.node));
  EXPECT_TRUE(h.node->flags & kFeExprConstant);
  EXPECT_EQ(h.node->integerValue(), 44);
  // A value that is not constant stays one.
  FeExprRef v(makeConvertExpr(nullptr, FeSrcPos{}, c, value(i)));
  EXPECT_TRUE(v.node->check(0, v.node));
  EXPECT_FALSE(v.node->flags & kFeExprConstant);
  // A conversion to a pointer is no constant.
  FeExprRef p(makeConvertExpr(nullptr, FeSrcPos{}, FeType::pointerTo(i, nullptr),
                              makeIntConstExpr(nullptr, FeSrcPos{}, 0, 0, i)));
  EXPECT_TRUE(p.node->check(0, p.node));
  EXPECT_FALSE(p.node->flags & kFeExprConstant);
}

TEST_F(ConversionNodes, ATemporaryTakesItsOperandsTypeAndIsDereferenced) {
  FeType *i = feBuiltinType('i');
  FeExprRef t(makeTypedLeafExpr(nullptr, FeSrcPos{}, FeType::qualifiedVariant(true, false, i)));
  EXPECT_TRUE(t.node->check(0, t.node));
  EXPECT_FALSE(t.node->flags & kFeExprModifiable) << "a const temporary";
  EXPECT_TRUE(t.node->flags & kFeExprLvalueCompanion);
  // Initialized by a reference: the temporary is read through it.
  auto *leaf = static_cast<FeTypedLeafExpr *>(makeTypedLeafExpr(nullptr, FeSrcPos{}, nullptr));
  feStoreExpr(leaf->operand, value(FeType::referenceTo(i)));
  FeExprRef r(leaf);
  EXPECT_TRUE(r.node->check(0, r.node));
  ASSERT_EQ(r.node->kindCode(), 30);
  EXPECT_EQ(r.node->type, i);
  EXPECT_TRUE(leaf->flags & 0x400) << "typed by its operand";
}

TEST_F(ConversionNodes, ConditionsAreScalarsOrMemberPointersTestedAgainstNull) {
  FeType *i = feBuiltinType('i');
  FeExpr *scalar = value(i);
  FeExprRef s(scalar);
  EXPECT_TRUE(feToCondition(s.node));
  EXPECT_EQ(s.node, scalar);
  EXPECT_TRUE(diagnostics.numbers().empty());

  // `if (pm)` tests `pm != 0`.
  FeClassType *c = make("C");
  FeExprRef pm(value(FeType::memberPointerTo(i, nullptr, c, nullptr)));
  EXPECT_TRUE(feToCondition(pm.node));
  ASSERT_EQ(pm.node->kindCode(), 8);
  EXPECT_EQ(pm.node->type, i);

  // A structure cannot be tested.
  FeExprRef object(value(c));
  EXPECT_FALSE(feToCondition(object.node));
  EXPECT_EQ(diagnostics.numbers(), std::vector<int>{3055});
  EXPECT_EQ(object.node->type, nullptr);
}

} // namespace
} // namespace orx::fe
