// The folds of the operator nodes and the values of constant nodes: wrap-around, shifts, the
// divides that must not trap, floating comparisons with values that are not numbers, and the
// zero-divisor and short-circuit rules of the nodes.
#include "fakes/fe_recording_diagnostics.h"
#include "fakes/fe_test_tables.h"
#include "fe/fe_expr.h"
#include "fe/fe_fold.h"
#include "fe/fe_type.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace orx::fe {
namespace {

// The table cases hand operator kinds and operands straight to the signed, unsigned, floating and
// unary folds and compare exact results. The node cases build small operator trees over constants
// that count their evaluations, and so check what a node adds around its fold: the zero-divisor
// report, short-circuiting, the choice of signedness and the fitting to the result type. The
// fixture's root refers to the latest tree, and each newly built node takes the place of the one
// before it.
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr uint8_t kAdd = 16, kShr = 15, kDiv = 19, kRem = 20, kMul = 18, kShl = 14;

TEST(Fold, IntegerTable) {
  struct Case {
    const char *text;
    bool isUnsigned;
    uint8_t kind;
    int64_t left, right, expected;
  };
  // Unsigned operands are written as int64_t bit patterns, so -1 stands for 2^64 - 1 and kMin for
  // 2^63. Unsigned -2 / 2 is therefore (2^64 - 2) / 2 = 2^63 - 1, the largest int64_t, and
  // unsigned -1 >> 60 leaves the top four bits, 15. A shift by 65 counts as 65 mod 64 = 1, so 1
  // becomes 2.
  const Case cases[] = {
      {"0xFFFFFFFFFFFFFFFFull + 1ull", true, kAdd, -1, 1, 0},
      {"0x8000000000000000ull + 1ull", true, kAdd, kMin, 1, kMin + 1},
      {"(1ull << 63) >> 40", true, kShr, kMin, 40, 0x800000},
      {"(-1ll << 63) >> 40 keeps the sign", false, kShr, kMin, 40, -0x800000},
      {"1ll << 40", false, kShl, 1, 40, int64_t{1} << 40},
      {"shift count modulo 64", false, kShl, 1, 65, 2},
      {"-1 < 0u", true, 10, -1, 0, 0},
      {"-1 < 0", false, 10, -1, 0, 1},
      {"signed overflow wraps", false, kAdd, std::numeric_limits<int64_t>::max(), 1, kMin},
      {"signed multiply wraps", false, kMul, kMin, -1, kMin},
      {"smallest / -1", false, kDiv, kMin, -1, kMin},
      {"smallest % -1", false, kRem, kMin, -1, 0},
      {"a zero divisor does not trap", false, kDiv, 5, 0, 0},
      {"nor in the remainder", true, kRem, 5, 0, 0},
      {"unsigned divide", true, kDiv, -2, 2, std::numeric_limits<int64_t>::max()},
      {"signed divide", false, kDiv, -7, 2, -3},
      {"unsigned shift right is logical", true, kShr, -1, 60, 15},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    const int64_t got = c.isUnsigned ? feFoldUnsigned(c.kind, c.left, c.right)
                                     : feFoldSigned(c.kind, c.left, c.right);
    EXPECT_EQ(got, c.expected);
  }
}

TEST(Fold, FloatingComparisonsWithNotANumber) {
  const long double nan = std::numeric_limits<long double>::quiet_NaN();
  // A NaN is unordered, so equality and the orderings all fold to 0. It is tried once on each
  // side, and the second call also asks for double precision, which must keep it a NaN.
  for (uint8_t kind = 8; kind <= 13; ++kind) {
    SCOPED_TRACE(static_cast<int>(kind));
    const long double expected = kind == 8 ? 1.0L : 0.0L; // only != holds
    EXPECT_EQ(feFoldFloating(kind, nan, 1.0L, false), expected);
    EXPECT_EQ(feFoldFloating(kind, 1.0L, nan, true), expected);
  }
  // Kinds 11 and 9 do hold for equal operands, which a fold that answered 0 to everything but !=
  // would fail.
  EXPECT_EQ(feFoldFloating(11, 1.0L, 1.0L, false), 1.0L);
  EXPECT_EQ(feFoldFloating(9, 1.0L, 1.0L, false), 1.0L);
  EXPECT_EQ(feFoldFloating(kRem, 7.0L, 2.0L, false), 0.0L); // no floating meaning
}

TEST(Fold, DoublePrecisionRoundsTheOperands) {
  // Adding zero leaves only the rounding to be seen. The second expectation needs a long double
  // wider than double, since otherwise both quotients would be the same number.
  const long double third = 1.0L / 3.0L;
  EXPECT_EQ(feFoldFloating(kAdd, third, 0.0L, true), static_cast<long double>(1.0 / 3.0));
  EXPECT_NE(feFoldFloating(kAdd, third, 0.0L, false), static_cast<long double>(1.0 / 3.0));
}

TEST(Fold, UnaryTable) {
  EXPECT_EQ(feFoldUnaryFloating(27, 0.0L), 1.0L);  // !0.0
  EXPECT_EQ(feFoldUnaryFloating(27, 0.5L), 0.0L);  // !0.5
  // The operand is truncated to 2 first, and ~2 is -3.
  EXPECT_EQ(feFoldUnaryFloating(28, 2.7L), -3.0L); // ~2.7
  EXPECT_EQ(feFoldUnaryFloating(26, 2.5L), -2.5L);
  EXPECT_EQ(feFoldUnaryInteger(26, kMin), kMin); // negation wraps
  EXPECT_EQ(feFoldUnaryInteger(28, 0), -1);
  EXPECT_EQ(feFoldUnaryInteger(27, 0), 1);
  // The low 32 bits of kMin are all zero, so a truth test that looked at only that half would
  // wrongly give 1.
  EXPECT_EQ(feFoldUnaryInteger(27, kMin), 0);
  EXPECT_EQ(feFoldUnaryInteger(25, 42), 42);
  // ~ of a value no 32-bit integer holds uses the i386 conversion's answer, 0x80000000.
  EXPECT_EQ(feFoldUnaryFloating(28, 1e30L), 0x7fffffff);
  EXPECT_EQ(feFoldUnaryFloating(28, std::numeric_limits<long double>::quiet_NaN()), 0x7fffffff);
}

// The range is judged after truncation toward zero: 2147483647.5 becomes 2147483647 and fits,
// while 2147483648.0 does not and yields the smallest value. For -2147483648.9 the same INT32_MIN
// is the true truncated result.
TEST(Fold, TruncationOutOfRange) {
  EXPECT_EQ(feTruncateFloating(-2.9L, 32), -2);
  EXPECT_EQ(feTruncateFloating(2147483647.5L, 32), 2147483647);
  EXPECT_EQ(feTruncateFloating(2147483648.0L, 32), INT32_MIN);
  EXPECT_EQ(feTruncateFloating(-2147483648.9L, 32), INT32_MIN);
  EXPECT_EQ(feTruncateFloating(1e30L, 64), kMin);
  EXPECT_EQ(feTruncateFloating(std::numeric_limits<long double>::infinity(), 64), kMin);
}

// A constant that counts how often its value is asked.
class FoldProbe : public FeIntConstExpr {
public:
  FoldProbe(FeType *t, int64_t v) : FeIntConstExpr(nullptr, FeSrcPos{1, 0, 1, 1}) {
    type = t;
    value = v;
  }
  int64_t integerValue() const override {
    ++asked;
    return value;
  }
  // Mutable because integerValue() is const and still has to count.
  mutable int asked = 0;
};

class NodeValues : public ::testing::Test {
protected:
  void TearDown() override {
    // The tree goes first, as its nodes still point to types held by the cache cleared next.
    feStoreExpr(root, nullptr);
    feBuiltinTypeCacheClear();
  }
  template <class Op> Op *node(FeType *result, FoldProbe *l, FoldProbe *r) {
    auto *op = new Op(nullptr, FeSrcPos{1, 0, 2, 3});
    feStoreExpr(op->left, l);
    feStoreExpr(op->right, r);
    op->type = result;
    // No check pass runs here, so the type and the constant flag are set by hand.
    op->flags |= kFeExprConstant;
    feStoreExpr(root, op);
    return op;
  }
  FoldProbe *value(int64_t v, FeType *t = feBuiltinType('i')) { return new FoldProbe(t, v); }
  testing::ScopedIdentTables tables;
  testing::RecordingDiagnostics diags;
  FeExpr *root = nullptr;
};

TEST_F(NodeValues, ZeroDivisorIsReportedOnceAndTakesTheType) {
  auto *div = node<FeDivideExpr>(feBuiltinType('i'), value(10), value(0));
  EXPECT_EQ(div->integerValue(), 0);
  EXPECT_EQ(div->type, nullptr);
  EXPECT_EQ(div->integerValue(), 0);
  EXPECT_EQ(diags.numbers(), std::vector<int>{3157});
}

TEST_F(NodeValues, LogicalAndDoesNotAskTheRightWhenTheLeftDecides) {
  FoldProbe *r = value(1);
  auto *andNode = node<FeLogicalAndExpr>(feBuiltinType('i'), value(0), r);
  EXPECT_EQ(andNode->integerValue(), 0);
  // Read before the next node() call, which drops root's reference to this tree.
  EXPECT_EQ(r->asked, 0);
  FoldProbe *r2 = value(0);
  auto *orNode = node<FeLogicalOrExpr>(feBuiltinType('i'), value(0), r2);
  EXPECT_EQ(orNode->integerValue(), 0);
  // A zero on the left does not decide an or, so the right side is asked, and just once.
  EXPECT_EQ(r2->asked, 1);
}

TEST_F(NodeValues, UnsignedOperandWithTheTopBitChoosesTheUnsignedFold) {
  FeType *ull = feBuiltinType('L', kFeUnsignedMod);
  FeType *ll = feBuiltinType('L');
  // -1 (as an unsigned long long) / 2 is the largest signed value; as signed it would be 0.
  auto *uns = node<FeDivideExpr>(ull, value(-1, ull), value(2, ull));
  EXPECT_EQ(uns->integerValue(), std::numeric_limits<int64_t>::max());
  auto *sig = node<FeDivideExpr>(ll, value(-1, ll), value(2, ll));
  EXPECT_EQ(sig->integerValue(), 0);
  // The node's own type is int, so the unsigned comparison must come from the operands: 2^64 - 1
  // is not less than 0.
  auto *less = node<FeLessExpr>(feBuiltinType('i'), value(-1, ull), value(0, ull));
  EXPECT_EQ(less->integerValue(), 0);
}

TEST_F(NodeValues, ResultsAreFittedToTheNodeType) {
  // 0x7fffffff + 1 in int wraps to the smallest int, not 0x80000000.
  auto *add = node<FeAddExpr>(feBuiltinType('i'), value(0x7fffffff), value(1));
  EXPECT_EQ(add->integerValue(), INT32_MIN);
  auto *mul =
      node<FeMultiplyExpr>(feBuiltinType('i', kFeUnsignedMod), value(0x10000), value(0x10000));
  // 0x10000 * 0x10000 is 2^32, whose low 32 bits are zero.
  EXPECT_EQ(mul->integerValue(), 0);
}

} // namespace
} // namespace orx::fe
