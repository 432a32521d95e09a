// The node factories.
#include "fakes/fe_test_tables.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_type.h"

#include <gtest/gtest.h>

namespace orx::fe {
namespace {

// Tests must empty their holders before they end, since TearDown compares the number of live nodes
// with the number at construction.
class Factories : public ::testing::Test {
protected:
  void TearDown() override {
    // The cached built-in types are dropped while the identifier tables are still there; the
    // tables member is destroyed after TearDown.
    feBuiltinTypeCacheClear();
    EXPECT_EQ(feLiveExprCount(), live_);
  }
  testing::ScopedIdentTables tables;
  FeSrcPos at{4, 0, 1, 2};
  long live_ = feLiveExprCount();
};

TEST_F(Factories, IntConstantsAreMarkedAsMadeByTheFrontEnd) {
  FeExpr *n = nullptr;
  // The value comes as a low and a high 32-bit word, here 5 and 0. feStoreExpr releases the node
  // held before, so one holder serves for all the steps.
  feStoreExpr(n, makeIntConstExpr(nullptr, at, 5, 0, feBuiltinType('i'), 0));
  EXPECT_EQ(n->flags, 0x00101000u);
  EXPECT_EQ(n->integerValue(), 5);
  EXPECT_EQ(n->type, feBuiltinType('i'));
  // High word 0x7FFFFFFF over low word 0xFFFFFFFF gives the largest signed 64-bit value. The last
  // argument is merged into the flags: 0x101000 with 0x200 gives 0x101200.
  feStoreExpr(n, makeIntConstExpr(nullptr, at, 0xFFFFFFFFu, 0x7FFFFFFFu, nullptr, 0x200));
  EXPECT_EQ(n->integerValue(), INT64_MAX);
  EXPECT_EQ(n->flags, 0x00101200u);
  feStoreExpr(n, nullptr);
}

TEST_F(Factories, FrontEndIntConstantsAreMarkedConstantAndZero) {
  struct Row {
    int64_t value;
    char letter; // 0: the default type
    uint32_t marks;
  };
  // Zero is the one value that gets both marks. The shift by 40 gives a value that needs more than
  // 32 bits, so a cut to one word would show.
  const Row rows[] = {
      {0, 0, kFeExprConstant | kFeExprZero},
      {-1, 0, kFeExprConstant},
      {3, 'l', kFeExprConstant},
      {int64_t{1} << 40, 'L', kFeExprConstant},
  };
  FeExpr *n = nullptr;
  for (const Row &r : rows) {
    FeType *type = r.letter ? feBuiltinType(r.letter) : nullptr;
    feStoreExpr(n, feIntConstant(nullptr, at, r.value, type));
    EXPECT_EQ(n->integerValue(), r.value);
    EXPECT_EQ(n->type, type ? type : feBuiltinType('i'));
    EXPECT_EQ(n->flags & (kFeExprConstant | kFeExprZero), r.marks) << r.value;
    EXPECT_NE(n->flags & kFeExprGenerated, 0u);
  }
  feStoreExpr(n, nullptr);
}

// A null list is accepted and gives a call without arguments. Otherwise the elements pass to the
// call, and the caller's list is left empty, not copied.
TEST_F(Factories, ListsAreMovedIn) {
  FeExpr *call = nullptr;
  feStoreExpr(call, makeCallExpr(nullptr, at, makeThisExpr(nullptr, at), nullptr));
  EXPECT_EQ(static_cast<FeCallExpr *>(call)->args.first, nullptr);
  FeExprList args;
  args.append(makeThisExpr(nullptr, at));
  args.append(makeThisExpr(nullptr, at));
  feStoreExpr(call, makeCallExpr(nullptr, at, makeThisExpr(nullptr, at), &args));
  EXPECT_EQ(args.first, nullptr);
  EXPECT_EQ(static_cast<FeCallExpr *>(call)->args.size(), 2u);
  feStoreExpr(call, nullptr);
}

// The type is read once, when the value node is made, so changing the operand from 'l' to 'i'
// afterwards has no effect on it. The operand's count of 2 is the local holder plus the value
// node.
TEST_F(Factories, ValueTakesTheOperandsTypeNow) {
  FeExpr *operand = nullptr;
  feStoreExpr(operand, makeThisExpr(nullptr, at));
  operand->type = feBuiltinType('l');
  FeExpr *v = nullptr;
  feStoreExpr(v, makeValueExpr(nullptr, at, operand));
  operand->type = feBuiltinType('i');
  EXPECT_EQ(v->type, feBuiltinType('l'));
  EXPECT_EQ(operand->refCount, 2);
  feStoreExpr(v, nullptr);
  feStoreExpr(operand, nullptr);
}

TEST_F(Factories, UnresolvedNamesAndCommaJoins) {
  FeIdent *x = identLookup("x", -1, true);
  FeExpr *name = nullptr;
  feStoreExpr(name, makeDeclRefExpr(nullptr, at, nullptr, x, nullptr));
  auto *n = static_cast<FeNameExpr *>(name);
  EXPECT_EQ(n->ident, x);
  EXPECT_EQ(n->decl, nullptr);
  EXPECT_TRUE(n->flags & kFeExprGenerated);
  // With one side null the other comes back as it is, and no comma node is made. This lets callers
  // build up a chain from nothing.
  EXPECT_EQ(joinWithComma(nullptr, name), name);
  EXPECT_EQ(joinWithComma(name, nullptr), name);
  FeExpr *c = nullptr;
  feStoreExpr(c, joinWithComma(name, makeThisExpr(nullptr, at)));
  EXPECT_EQ(c->kindCode(), 0);
  EXPECT_EQ(static_cast<FeCommaExpr *>(c)->left, name);
  feStoreExpr(c, nullptr);
  feStoreExpr(name, nullptr);
}

// The nodes are all made while the array is initialised and have no owner until the loop stores
// them, so each entry must pass through the holder to be freed.
TEST_F(Factories, KindsOfTheGeneratedLeaves) {
  struct Case {
    FeExpr *node;
    uint8_t kind;
  };
  FeLeafValueRecord record;
  const Case cases[] = {
      {makeSentinelLeafExpr(nullptr, at), 78},
      {makeMarkerLeafExpr(nullptr, at, 3), 77},
      {makeValueLeafExpr(nullptr, at, 1), 61},
      {makeValueLeafBExpr(nullptr, at, 1), 72},
      {makeValuePairLeafExpr(nullptr, at, 1, 2), 73},
      {makeVaArgExpr(nullptr, at, nullptr), 79},
      {makeVaStartExpr(nullptr, at, nullptr), 76},
      {makeTempLeafExpr(nullptr, at, nullptr, record), 50},
      {makeReversePathConvertExpr(nullptr, at, nullptr, nullptr), 56},
      {makeBasePathConvertExpr(nullptr, at, nullptr, nullptr, 0, nullptr), 55},
      {makeWideStringExpr(nullptr, at, nullptr), 46},
      {makeAddressOfBaseExpr(nullptr, at, nullptr, 0, 9), 31},
  };
  for (const Case &c : cases) {
    FeExpr *h = nullptr;
    feStoreExpr(h, c.node);
    EXPECT_EQ(h->kindCode(), c.kind);
    // These factories mark their nodes as generated even though a source position is passed in.
    EXPECT_TRUE(h->flags & kFeExprGenerated);
    feStoreExpr(h, nullptr);
  }
  FeExpr *s = nullptr;
  feStoreExpr(s, makeSentinelLeafExpr(nullptr, at));
  EXPECT_EQ(static_cast<FeSentinelLeafExpr *>(s)->word, 0xFFFFFFFFu);
  feStoreExpr(s, nullptr);
}

} // namespace
} // namespace orx::fe
