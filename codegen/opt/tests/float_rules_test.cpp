// Floating-constant pool, floating evaluation against the host's x87
// arithmetic, and the floating-point binary rules and folds.
#include "expr_rule_fixture.h"

#include <array>
#include <cfenv>
#include <cmath>
#include <limits>
#include <vector>

namespace {

using exprtest::ExprRules;
using exprtest::show;

// Copying the bytes gives the single with exactly this pattern, where a cast would convert the
// number. The return widens it without loss, so 1 yields the smallest single denormal, 2^-149.
long double bits_float(uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

// The size is part of an item's identity: 1.0 in 4 bytes and 1.0 in 8 bytes are two items, while
// the second lookup of the 8-byte value finds the first one again. The count of 2 also relies on
// the pool being empty when a test starts.
TEST_F(ExprRules, PoolKeepsOneItemPerValueAndSize) {
  const float one_f = 1.0f;
  const double one_d = 1.0;
  uint8_t b4[4], b8[8];
  std::memcpy(b4, &one_f, 4);
  std::memcpy(b8, &one_d, 8);
  IlSymbol *f = const_pool_find(b4, 4, true);
  IlSymbol *d = const_pool_find(b8, 8, true);
  ASSERT_NE(f, nullptr);
  ASSERT_NE(d, nullptr);
  EXPECT_NE(f, d);
  EXPECT_EQ(const_pool_find(b8, 8, true), d);
  EXPECT_EQ(const_pool_item_count(), 2u);
  uint8_t back[16];
  ASSERT_TRUE(static_float_value(d, back));
  EXPECT_EQ(std::memcmp(back, b8, 8), 0);
  EXPECT_EQ(d->size, 8);
  EXPECT_EQ(d->data_type, 11);
  EXPECT_TRUE(d->flags & 0x10);
}

// The two zeros compare equal as numbers and differ only in the sign bit, so the pool has to tell
// items apart by their bytes. With false as the last argument a miss returns null and adds
// nothing, which the count of 0 checks.
TEST_F(ExprRules, PoolTellsZeroFromMinusZeroAndFindsWithoutCreating) {
  const float zero = 0.0f, minus = -0.0f;
  uint8_t z[4], m[4];
  std::memcpy(z, &zero, 4);
  std::memcpy(m, &minus, 4);
  EXPECT_EQ(const_pool_find(z, 4, false), nullptr);
  EXPECT_EQ(const_pool_item_count(), 0u);
  IlSymbol *a = const_pool_find(z, 4, true);
  IlSymbol *b = const_pool_find(m, 4, true);
  EXPECT_NE(a, b);
  EXPECT_EQ(const_pool_find(z, 4, false), a);
  EXPECT_EQ(const_pool_find(m, 4, false), b);
}

TEST_F(ExprRules, PoolFindsValuesOfOneBucketWhateverTheirOrder) {
  // Single values whose bit patterns differ by 67 share a bucket.
  const uint32_t base = 0x3f800000;
  const uint32_t patterns[3] = {base, base + 67, base + 134};
  // All six insertion orders are tried, so each value is once the first, the middle and the last
  // to enter the bucket. A search that gave up at the wrong neighbour would miss a value in some
  // of them.
  const int orders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  for (const auto &order : orders) {
    // Each order needs an empty pool; otherwise the items of the previous order would be found and
    // the insertion order would no longer matter.
    const_pool_reset();
    IlSymbol *made[3] = {};
    for (int i : order) {
      uint8_t b[4];
      std::memcpy(b, &patterns[i], 4);
      made[i] = const_pool_find(b, 4, true);
    }
    for (int i = 0; i < 3; ++i) {
      uint8_t b[4];
      std::memcpy(b, &patterns[i], 4);
      EXPECT_EQ(const_pool_find(b, 4, false), made[i]) << order[0] << order[1] << order[2];
    }
    EXPECT_EQ(const_pool_item_count(), 3u);
  }
}

// 1.0 and -1.0 have the same 8-byte significand and differ only in the sign, which lies in the two
// bytes after it. A comparison of the first 8 bytes alone would merge them.
TEST_F(ExprRules, PoolTellsExtendedValuesApartBySignAndExponent) {
  uint8_t a[16], b[16];
  fp_to_bytes(1.0L, a);
  fp_to_bytes(-1.0L, b);
  IlSymbol *x = const_pool_find(a, 16, true);
  IlSymbol *y = const_pool_find(b, 16, true);
  EXPECT_NE(x, y);
  EXPECT_EQ(const_pool_find(a, 16, false), x);
}

// Conversions of integer constants to floating, against the host's own
// conversions (rounded to nearest even, as the processor stores them).
TEST_F(ExprRules, IntegerToFloatingConversionsEqualTheNativeOnes) {
  // Type 5 is signed and 6 unsigned. 16777217 is 2^24 + 1, halfway between two singles, and goes
  // to the even 16777216; 16777219 goes up to 16777220. The rows with 0xFFFFFFFF and -1 as
  // unsigned 4-byte values must both give 4294967295: only the low from_size bytes count, not the
  // sign of the stored 64 bits.
  struct Row {
    int64_t value;
    uint8_t from_type;
    int32_t from_size;
    int32_t to_size;
    long double expected;
  } rows[] = {
      {16777217, 5, 4, 4, static_cast<float>(int32_t{16777217})},
      {-16777217, 5, 4, 4, static_cast<float>(int32_t{-16777217})},
      {16777219, 5, 4, 4, static_cast<float>(int32_t{16777219})},
      {0xFFFFFFFF, 6, 4, 4, static_cast<float>(uint32_t{0xFFFFFFFF})},
      {0x7FFFFFFF, 5, 4, 4, static_cast<float>(int32_t{0x7FFFFFFF})},
      {16777217, 5, 4, 8, static_cast<double>(int32_t{16777217})},
      {-2147483648LL, 5, 4, 16, static_cast<long double>(INT32_MIN)},
      {0xFFFFFFFF, 6, 4, 8, static_cast<double>(uint32_t{0xFFFFFFFF})},
      {-1, 6, 4, 8, static_cast<double>(uint32_t{0xFFFFFFFF})},
      {INT64_MAX, 5, 8, 16, static_cast<long double>(INT64_MAX)},
      {-1, 6, 8, 16, static_cast<long double>(UINT64_MAX)},
  };
  for (const Row &r : rows) {
    IlNode *c = cst(r.value, r.from_type, r.from_size);
    IlNode *cvt = node(65, 11, r.to_size, c);
    ASSERT_TRUE(fp_eval_unary(cvt, 0)) << r.value;
    long double got = fp_result_float;
    // The result travels in a long double, which could hide digits a single cannot hold; a value
    // that survives the cast unchanged has none left.
    if (r.to_size == 4) {
      EXPECT_EQ(got, static_cast<float>(got)) << "rounded to single " << r.value;
    }
    EXPECT_EQ(got, r.expected) << r.value;
  }
  // The pair of the fault: -16777217 rounds to -16777216, not away from zero.
  IlNode *cvt = node(65, 11, 4, cst(-16777217));
  ASSERT_TRUE(fp_eval_unary(cvt, 0));
  EXPECT_EQ(fp_result_float, -16777216.0L);
}

// The wide evaluation does not round to the node's 4 bytes. 16777217 needs 25 significant bits,
// one more than a single has, so the smallest size that holds it is 8.
TEST_F(ExprRules, WideIntegerConversionKeepsTheExactValue) {
  IlNode *cvt = node(65, 11, 4, cst(16777217));
  ASSERT_TRUE(fp_eval_unary_wide(cvt, 0));
  EXPECT_EQ(fp_result_float, 16777217.0L);
  EXPECT_EQ(fp_min_exact_size(fp_result_float), 8);
}

// Values are truncated toward zero, then cut to the target's size: 300.5 gives 300 and, in one
// unsigned byte, 44; -129.9 gives -129 and, in one signed byte, 127. A 4-byte signed target
// refuses 3.0e10 instead of wrapping it. For unsigned 8 bytes, -0.5 truncates to 0 and folds, but
// -1.0 and 1.9e19, which is above 2^64, do not.
TEST_F(ExprRules, FloatingToIntegerConversionsTruncateOrRefuse) {
  struct Row {
    long double x;
    uint8_t type;
    int32_t size;
    bool folds;
    int64_t expected;
  } rows[] = {
      {300.5L, 6, 1, true, static_cast<unsigned char>(static_cast<int64_t>(300.5L))},
      {-3.75L, 5, 4, true, static_cast<int32_t>(-3.75L)},
      {-129.9L, 5, 1, true, static_cast<int8_t>(static_cast<int32_t>(-129.9L))},
      {70000.2L, 5, 2, true, static_cast<int16_t>(static_cast<int32_t>(70000.2L))},
      {3.0e10L, 5, 4, false, 0},
      {-3.0e10L, 5, 8, true, static_cast<int64_t>(-3.0e10L)},
      {3.75L, 6, 8, true, 3},
      {1.8e19L, 6, 8, true, static_cast<int64_t>(static_cast<uint64_t>(1.8e19L))},
      {-0.5L, 6, 8, true, 0},
      {-1.0L, 6, 8, false, 0},
      {1.9e19L, 6, 8, false, 0},
      {4294967295.9L, 6, 4, true, 0xFFFFFFFFLL},
      {std::numeric_limits<long double>::quiet_NaN(), 5, 4, false, 0},
      {std::numeric_limits<long double>::infinity(), 6, 2, false, 0},
  };
  for (const Row &r : rows) {
    IlNode *cvt = node(65, r.type, r.size, fconst(r.x, 16));
    bool folded = fp_eval_unary(cvt, r.x);
    EXPECT_EQ(folded, r.folds) << static_cast<double>(r.x) << " to " << int(r.type) << "."
                               << r.size;
    // A refused conversion has no result to compare; the 0 in those rows only fills the field.
    if (folded && r.folds) {
      EXPECT_EQ(fp_result_int, r.expected) << static_cast<double>(r.x);
    }
  }
}

// The rows that must not fold are a division by zero, 0/0, a product too large for the extended
// format, one too small for it, and the sum of opposite infinities.
TEST_F(ExprRules, FloatingArithmeticEqualsTheX87Result) {
  struct Row {
    uint8_t opcode;
    long double a, b; // a is operand 1: b op a
    bool folds;
    long double expected;
  } rows[] = {
      {13, 0.2L, 0.1L, true, 0.1L + 0.2L},
      {17, 0.1L, 1.0L, true, 1.0L - 0.1L},
      {16, 3.0L, 1.0L / 3.0L, true, (1.0L / 3.0L) * 3.0L},
      {14, 3.0L, 1.0L, true, 1.0L / 3.0L},
      {14, 0.0L, 1.0L, false, 0},
      {14, 0.0L, 0.0L, false, 0},
      {16, 1e4000L, 1e4000L, false, 0},
      {16, 1e-4000L, 1e-4000L, false, 0},
      {13, std::numeric_limits<long double>::infinity(),
       -std::numeric_limits<long double>::infinity(), false, 0},
  };
  for (const Row &r : rows) {
    IlNode *n = node(r.opcode, 11, 16, fconst(r.a, 16), fconst(r.b, 16));
    bool folded = fp_eval_binary(n, r.a, r.b);
    EXPECT_EQ(folded, r.folds) << int(r.opcode) << " " << static_cast<double>(r.a);
    if (folded && r.folds) {
      uint8_t got[16], want[16];
      fp_to_bytes(fp_result_float, got);
      fp_to_bytes(r.expected, want);
      // An x87 extended value fills 10 of the 16 bytes, so the rest is left out. Comparing bytes
      // demands the same last bit and the same sign of zero.
      EXPECT_EQ(std::memcmp(got, want, 10), 0) << int(r.opcode);
    }
  }
}

// Here operand 1 stands on the left, unlike in subtraction and division: opcode 20 asks a < b, so
// 1.0 and 2.0 give 1. With a NaN, equality (18) and greater (22) are false and inequality (23) is
// true.
TEST_F(ExprRules, FloatingComparisonsFollowTheOperandOrder) {
  const long double nan = std::numeric_limits<long double>::quiet_NaN();
  struct Row {
    uint8_t opcode;
    long double a, b;
    int64_t expected;
  } rows[] = {
      {18, 1.0L, 1.0L, 1}, {18, nan, nan, 0},   {23, nan, 1.0L, 1},  {23, 1.0L, 1.0L, 0},
      {19, 1.0L, 2.0L, 1}, {19, 2.0L, 1.0L, 0}, {20, 1.0L, 1.0L, 0}, {20, 1.0L, 2.0L, 1},
      {21, 1.0L, 2.0L, 0}, {21, 2.0L, 2.0L, 1}, {22, 2.0L, 1.0L, 1}, {22, nan, 1.0L, 0},
  };
  for (const Row &r : rows) {
    IlNode *n = node(r.opcode, 6, 1, fconst(1.0L, 8), fconst(1.0L, 8));
    ASSERT_TRUE(fp_eval_binary(n, r.a, r.b)) << int(r.opcode);
    EXPECT_EQ(fp_result_int, r.expected)
        << int(r.opcode) << " " << static_cast<double>(r.a) << " " << static_cast<double>(r.b);
  }
}

TEST_F(ExprRules, EvaluationLeavesTheFloatingPointFlagsAsItFoundThem) {
  // The flags are sticky, so whatever earlier arithmetic raised must be cleared before the test
  // can blame the evaluation. The division 1/0 below would otherwise leave its own flag set.
  std::feclearexcept(FE_ALL_EXCEPT);
  IlNode *n = node(14, 11, 16, fconst(0.0L, 16), fconst(1.0L, 16));
  EXPECT_FALSE(fp_eval_binary(n, 0.0L, 1.0L));
  EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
}

// The size is the smallest of 4, 8 and 16 bytes that keeps the value. 0.1L loses digits as a
// double and needs 16, but once rounded to a double or single it fits that format. Infinity is
// given 8, not 4.
TEST_F(ExprRules, MinimalExactSizes) {
  struct Row {
    long double v;
    int32_t size;
  } rows[] = {
      {0.0L, 4},
      {-0.0L, 4},
      {0.5L, 4},
      {16777216.0L, 4},
      {16777217.0L, 8},
      {0.1L, 16},
      {static_cast<double>(0.1L), 8},
      {static_cast<float>(0.1L), 4},
      {std::numeric_limits<long double>::infinity(), 8},
      {bits_float(1), 8}, // a single denormal is a normal double
      {static_cast<long double>(1e300), 8},
      {1e4000L, 16},
  };
  for (const Row &r : rows)
    EXPECT_EQ(fp_min_exact_size(r.v), r.size) << static_cast<double>(r.v);
}

// The rewrite needs an exact reciprocal: 1/4 is 0.25, while 1/3 has no finite binary form and
// stays a division. The reciprocal must also fit the operand's format: 2^-149 would need 2^149,
// beyond a single, but 2^-126 gives 2^126, which fits.
TEST_F(ExprRules, DivisionByAPowerOfTwoBecomesAMultiplication) {
  IlNode *d = opt_simplify_float_binary(node(14, 11, 8, fconst(4.0L, 8), var("x", 11, 8)));
  EXPECT_EQ(show(d), "mul(f8:0.25,load[x])");
  IlNode *k = opt_simplify_float_binary(node(14, 11, 8, fconst(3.0L, 8), var("x", 11, 8)));
  EXPECT_EQ(show(k), "div(f8:3,load[x])");
  // The reciprocal of the smallest single overflows the single format.
  IlNode *tiny = fconst(bits_float(1), 4);
  IlNode *s = opt_simplify_float_binary(node(14, 11, 4, tiny, var("y", 11, 4)));
  EXPECT_EQ(s->opcode, 14);
  EXPECT_EQ(s->operands[0], tiny);
  IlNode *big = opt_simplify_float_binary(node(14, 11, 4, fconst(0x1p-126L, 4), var("y", 11, 4)));
  EXPECT_EQ(show(big), "mul(f4:8.50705917302346158658e+37,load[y])");
}

TEST_F(ExprRules, MultiplicationByTwoBecomesAnAddition) {
  IlNode *x = var("x", 11, 8);
  IlNode *m = opt_simplify_float_binary(node(16, 11, 8, fconst(2.0L, 8), x));
  EXPECT_EQ(show(m), "add(load[x],load[x])");
  // Both operands of the sum are the same load node, so its use count has to rise to 2.
  EXPECT_EQ(x->use_count, 2);
  IlNode *three = opt_simplify_float_binary(node(16, 11, 8, var("y", 11, 8), fconst(3.0L, 8)));
  EXPECT_EQ(show(three), "mul(load[y],f8:3)");
}

// Operand 1 is the one subtracted, so sub(x,y) means y - x. With x = 3 and y = 5, -x + y is 2,
// which is sub(x,y); y - (-x) is 8, the sum; and -y - x is -8, the negated sum.
TEST_F(ExprRules, NegatedOperandsTurnAdditionsAndSubtractions) {
  IlNode *a =
      opt_simplify_float_binary(node(13, 11, 8, node(2, 11, 8, var("x", 11, 8)), var("y", 11, 8)));
  EXPECT_EQ(show(a), "sub(load[x],load[y])");
  IlNode *s =
      opt_simplify_float_binary(node(17, 11, 8, node(2, 11, 8, var("x", 11, 8)), var("y", 11, 8)));
  EXPECT_EQ(show(s), "add(load[x],load[y])");
  IlNode *n =
      opt_simplify_float_binary(node(17, 11, 8, var("x", 11, 8), node(2, 11, 8, var("y", 11, 8))));
  EXPECT_EQ(show(n), "neg(add(load[x],load[y]))");
  EXPECT_EQ(n->use_count, 1);
  EXPECT_EQ(n->operands[0]->use_count, 1);
}

// No nonzero integer converts to 0.0, so testing the integer itself gives the same answer. The
// floating zero is replaced by an integer constant, and the load moves from the dropped conversion
// to the comparison with its use count still 1.
TEST_F(ExprRules, ZeroEqualToAConvertedIntegerComparesTheInteger) {
  IlNode *zero = fconst(0.0L, 4);
  IlNode *i = var("i");
  IlNode *eq = opt_simplify_float_binary(node(18, 6, 1, zero, node(65, 11, 8, i)));
  EXPECT_EQ(show(eq), "eq(const#0,load[i])");
  EXPECT_EQ(eq->operands[0]->data_type, 5);
  EXPECT_EQ(i->use_count, 1);
}

TEST_F(ExprRules, FoldedConversionsKeepOrRoundTheirSize) {
  struct Row {
    int64_t value;
    int32_t size;
    bool in_walk;
    const char *expected;
  } rows[] = {
      {16777217, 4, false, "f4:16777216"},
      {-16777217, 4, false, "f4:-16777216"},
      {3, 8, false, "cvt11.8w(f4:3)"},
      {16777217, 8, true, "f8:16777217"},
  };
  for (const Row &r : rows) {
    // The fixture's walk state outlives a loop pass, so each row sets the flag itself.
    walk_state.in_stmt_walk = r.in_walk;
    IlNode *n = opt_fold_float_unary(node(65, 11, r.size, cst(r.value)));
    EXPECT_EQ(show(n), r.expected) << r.value;
  }
}

// The same conversion without this option gives 16777216. With it, the constant below the
// conversion holds the unrounded integer, for which 8 bytes are enough.
TEST_F(ExprRules, ExtendedFoldingKeepsTheExactIntegerAtEightBytes) {
  backend_options.fp_extended_folding = true;
  IlNode *n = opt_fold_float_unary(node(65, 11, 4, cst(16777217)));
  EXPECT_EQ(show(n), "cvt11.4w(f8:16777217)");
}

TEST_F(ExprRules, FoldedSumsStayWideUnderAnAdditionAndAreRoundedWhenStored) {
  IlNode *sum = node(13, 11, 8, fconst(0.2L, 8), fconst(0.1L, 8));
  IlNode *outer = node(13, 11, 8, sum, var("x", 11, 8));
  walk_state.in_stmt_walk = true;
  // The fold looks at the top of the parent stack to see who uses the sum. Under an addition the
  // extended result is kept in a 16-byte constant below a conversion.
  walk_state.parent_stack.push_back(outer);
  IlNode *r = opt_fold_float_binary(sum);
  // The operands were already rounded to doubles when built, so the expected sum starts from 0.1
  // and 0.2 as doubles, not from 0.1L and 0.2L.
  const long double exact = static_cast<long double>(0.1) + static_cast<long double>(0.2);
  ASSERT_EQ(r->opcode, 65);
  EXPECT_TRUE(r->flags & NODE_KEPT_WIDE);
  long double v;
  ASSERT_TRUE(il_float_ref_value(r->operands[0], &v));
  EXPECT_EQ(r->operands[0]->size, 16);
  EXPECT_EQ(v, exact);

  IlNode *sum2 = node(13, 11, 8, fconst(0.2L, 8), fconst(0.1L, 8));
  IlNode *store = node(12, 11, 8, sum2);
  // Replacing the top entry makes the store the direct user, and the fold then rounds the extended
  // sum to the store's 8 bytes.
  walk_state.parent_stack.back() = store;
  IlNode *s = opt_fold_float_binary(sum2);
  ASSERT_EQ(s->opcode, 30);
  EXPECT_EQ(s->size, 8);
  ASSERT_TRUE(il_float_ref_value(s, &v));
  EXPECT_EQ(v, static_cast<long double>(static_cast<double>(exact)));
}

TEST_F(ExprRules, DivisionByZeroAndInvalidConversionsStayForRunTime) {
  IlNode *d = node(14, 11, 8, fconst(0.0L, 8), fconst(1.0L, 8));
  // A refused fold returns the very same node with opcode and operands intact, so the operation
  // can still be carried out at run time.
  EXPECT_EQ(opt_fold_float_binary(d), d);
  EXPECT_EQ(d->opcode, 14);
  EXPECT_EQ(d->operand_count, 2);
  IlNode *c = node(65, 5, 4, fconst(3.0e10L, 8));
  EXPECT_EQ(show(opt_fold_float_unary(c)), "cvt5.4(f8:30000000000)");
  IlNode *u = node(65, 6, 1, fconst(300.5L, 8));
  EXPECT_EQ(show(opt_fold_float_unary(u)), "const#44");
}

TEST_F(ExprRules, SingleZerosOfBothSignsFoldExactly) {
  IlNode *neg = opt_fold_float_unary(node(2, 11, 4, fconst(0.0L, 4)));
  ASSERT_EQ(neg->opcode, 30);
  EXPECT_EQ(neg->size, 4);
  long double v;
  ASSERT_TRUE(il_float_ref_value(neg, &v));
  // -0.0 equals 0.0 in a comparison, so only the sign bit shows that the negation was folded
  // correctly.
  EXPECT_TRUE(std::signbit(v));
  EXPECT_NE(neg->symbol, const_pool_find(std::array<uint8_t, 4>{}.data(), 4, false));
}

TEST_F(ExprRules, FoldsReportTheOperandsTheyReleaseToTheHook) {
  // The lambda captures nothing, so the list it fills must be static, and being static it has to
  // be cleared before use.
  static std::vector<IlNode *> seen;
  seen.clear();
  IlNode *a = fconst(1.0L, 8);
  IlNode *b = fconst(2.0L, 8);
  IlNode *n = node(13, 11, 8, a, b);
  opt_fold_float_binary_hooked(n, [](IlNode *op) { seen.push_back(op); });
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], a);
  EXPECT_EQ(seen[1], b);
  // The hook is shared state and must be null again after the call, or later folds would report to
  // it too.
  EXPECT_EQ(fp_release_hook, nullptr);
}

// The test asks whether the constant is one 4-byte word repeated. A single is trivially so; 0.0 in
// 8 bytes has two zero halves, while 1.0 has 0x3ff00000 above and 0 below.
TEST_F(ExprRules, RepeatedWordConstants) {
  EXPECT_TRUE(il_float_const_repeats_word(fconst(1.5L, 4)));
  EXPECT_TRUE(il_float_const_repeats_word(fconst(0.0L, 8)));
  EXPECT_FALSE(il_float_const_repeats_word(fconst(1.0L, 8)));
  double d;
  uint64_t bits = 0x3ff000003ff00000ULL;
  std::memcpy(&d, &bits, 8);
  EXPECT_TRUE(il_float_const_repeats_word(fconst(d, 8)));
}

} // namespace
