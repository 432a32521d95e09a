// The constant range test.
#include "fe/fe_expr_factories.h"
#include "fe/fe_type.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orx::fe {
namespace {

// Checks feConstantFits for integer and floating constants: its answer, and the value it leaves in
// an integer node when the last argument is true. The fixture keeps one node at a time in held, so
// a pointer from an earlier integer or floating call is stale after the next one. TearDown empties
// held before it clears the cache its types come from.
class ConstantRange : public ::testing::Test {
protected:
  void TearDown() override {
    feStoreExpr(held, nullptr);
    feBuiltinTypeCacheClear();
  }
  FeIntConstExpr *integer(int64_t v, FeType *type) {
    feStoreExpr(held,
                makeIntConstExpr(nullptr, at, static_cast<uint32_t>(v),
                                 static_cast<uint32_t>(static_cast<uint64_t>(v) >> 32), type));
    return static_cast<FeIntConstExpr *>(held);
  }
  FeExpr *floating(long double v) {
    feStoreExpr(held, makeFloatConstExpr(nullptr, at, v));
    held->type = feBuiltinType('d');
    return held;
  }
  FeSrcPos at{1, 0, 1, 1};
  FeExpr *held = nullptr;
};

TEST_F(ConstantRange, IntegersByTargetSizeAndSign) {
  FeType *i = feBuiltinType('i');
  FeType *uc = feBuiltinType('c', kFeUnsignedMod);
  struct Case {
    int64_t value;
    FeType *source;
    FeType *target;
    bool fits;
    int64_t adjusted;
  };
  // The adjusted value is the constant wrapped to the target's size: 40000 becomes 40000 - 65536 =
  // -25536, and -129 becomes -129 + 256 = 127. The source type counts too: 5 is refused from i but
  // accepted from unsigned L.
  const Case cases[] = {
      {255, i, uc, true, 255},
      {256, i, uc, false, 0},
      {-1, i, feBuiltinType('i', kFeUnsignedMod), false, 4294967295LL},
      {-129, i, feBuiltinType('c', kFeSignedMod), false, 127},
      {40000, i, feBuiltinType('s'), false, -25536},
      {65535, i, feBuiltinType('w'), true, 65535},
      {65536, i, feBuiltinType('w'), false, 0},
      {5, i, feBuiltinType('L', kFeUnsignedMod), false, 5},
      {5, feBuiltinType('L', kFeUnsignedMod), feBuiltinType('L', kFeUnsignedMod), true, 5},
      {INT64_MIN, feBuiltinType('L', kFeUnsignedMod), feBuiltinType('L'), false, INT64_MIN},
      {-5, i, feBuiltinType('L'), true, -5},
  };
  for (const Case &c : cases) {
    FeIntConstExpr *n = integer(c.value, c.source);
    // The call with false must come first, as the one with true rewrites the same node.
    EXPECT_EQ(feConstantFits(n, c.target, false), c.fits) << c.value;
    EXPECT_EQ(n->value, c.value);
    EXPECT_EQ(feConstantFits(n, c.target, true), c.fits) << c.value;
    EXPECT_EQ(n->value, c.adjusted) << c.value;
  }
}

TEST_F(ConstantRange, FloatingTargets) {
  FeType *f = feBuiltinType('f');
  EXPECT_FALSE(feConstantFits(floating(1e39L), f, true));
  // 1e-39 is nonzero but below the smallest normal float, about 1.18e-38, so it is refused while
  // 0.0 passes.
  EXPECT_FALSE(feConstantFits(floating(1e-39L), f, false));
  EXPECT_TRUE(feConstantFits(floating(1.5L), f, false));
  EXPECT_TRUE(feConstantFits(floating(0.0L), f, false));
  EXPECT_TRUE(feConstantFits(floating(1e300L), feBuiltinType('d'), false));
  EXPECT_TRUE(feConstantFits(floating(1e4000L), feBuiltinType('r'), false));
  EXPECT_FALSE(feConstantFits(floating(NAN), feBuiltinType('r'), false));
  EXPECT_FALSE(feConstantFits(floating(3.5L), feBuiltinType('i'), false)); // not integral
  EXPECT_TRUE(feConstantFits(integer(7, feBuiltinType('i')), f, false));
}

} // namespace
} // namespace orx::fe
