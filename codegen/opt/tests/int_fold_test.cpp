// Integer constant folding against the same expressions evaluated natively in
// int8_t ... uint64_t, and the refused folds.
#include "opt_fixture.h"

#include "opt/rules.h"
#include "opt/tree_utils.h"

#include <random>
#include <type_traits>

namespace {

// Checks integer constant folding by building small nodes over constants and comparing the folded
// value with arithmetic done natively by the host. The fold helper wraps two values in constants,
// folds the node over them and normalizes the answer so that it compares as an int64_t. A
// templated sweep sends the same pairs through fold and a native evaluator for eight integer
// types, while the other tests pin hand-worked values and refusals. In the binary nodes operand 1
// is the right-hand side, so a divisor, subtrahend or shift count comes before the value it acts
// on.
class IntFold : public opttest::OptFixture {
public:
  // The folded value of `opcode` over (a, b), normalized to the node's size
  // and type; false when refused.
  bool fold(uint8_t opcode, uint8_t type, int32_t size, int64_t a, int64_t b, int64_t *out,
            uint8_t operand_type = 0) {
    // Zero means the operands share the node's type; a separate type matters for comparisons,
    // whose signedness comes from the operands.
    uint8_t ot = operand_type ? operand_type : type;
    IlNode *ka = opt_new_const(ot, size, a);
    IlNode *kb = opt_new_const(ot, size, b);
    IlNode *n = op(opcode, ka, kb, type, size);
    int64_t r = 0;
    if (!opt_fold_int_binary(n, &r))
      return false;
    // The raw result passes through a new constant so that it is extended for its type and size,
    // as native does with its own result. A refused fold returns earlier and leaves *out
    // untouched.
    IlNode *c = opt_new_const(type, size, r);
    *out = opt_const_value(c);
    return true;
  }
};

// The native result of `opcode` over operand 2 `b` and operand 1 `a`.
template <typename T> bool native(uint8_t opcode, T a, T b, int64_t *out) {
  using W = std::conditional_t<std::is_signed_v<T>, int64_t, uint64_t>;
  using U = std::make_unsigned_t<T>;
  const int bits = sizeof(T) * 8;
  T r{};
  // Operand 1 is a and stands on the right: a = 2, b = 7 gives 5 for opcode 17 and 3 for opcode
  // 14.
  switch (opcode) {
  case 13:
    // Adding as unsigned makes overflow wrap instead of being undefined for signed T.
    r = static_cast<T>(static_cast<U>(b) + static_cast<U>(a));
    break;
  case 17:
    r = static_cast<T>(static_cast<U>(b) - static_cast<U>(a));
    break;
  case 16:
    // The product is taken in uint64_t because two uint16_t values would promote to int, where
    // 0xffff * 0xffff overflows.
    r = static_cast<T>(static_cast<U>(static_cast<uint64_t>(b) * static_cast<uint64_t>(a)));
    break;
  case 14:
    // Dividing in 64 bits keeps narrow extremes defined: int8_t -128 / -1 is 128, which narrows
    // back to -128.
    r = static_cast<T>(static_cast<W>(b) / static_cast<W>(a));
    break;
  case 15:
    r = static_cast<T>(static_cast<W>(b) % static_cast<W>(a));
    break;
  case 18:
    *out = b == a;
    return true;
  case 23:
    *out = b != a;
    return true;
  case 19:
    *out = a <= b;
    return true;
  case 20:
    *out = a < b;
    return true;
  case 21:
    *out = b <= a;
    return true;
  case 22:
    *out = b < a;
    return true;
  case 44:
    r = b & a;
    break;
  case 45:
    r = b | a;
    break;
  case 46:
    r = b ^ a;
    break;
  case 50: // count a below the width of the wider of T and int
    // Going through uint64_t keeps a count of up to 31 valid even when T has only 8 bits.
    r = static_cast<T>(static_cast<uint64_t>(static_cast<W>(b)) << a);
    break;
  case 49: // arithmetic in the register's width: narrow values arrive extended for their type
    if constexpr (sizeof(T) >= 4)
      r = static_cast<T>(static_cast<std::make_signed_t<T>>(b) >> a);
    else
      r = static_cast<T>(static_cast<W>(b) >> a);
    break;
  default:
    return false;
  }
  (void)bits;
  *out = static_cast<int64_t>(r);
  return true;
}

template <typename T> void check_type(IntFold &t, std::mt19937_64 &rng, uint8_t type) {
  const int32_t size = sizeof(T);
  const uint8_t opcodes[] = {13, 17, 16, 14, 15, 18, 19, 20, 21, 22, 23, 44, 45, 46, 50, 49};
  // The first 14 indexes give edge values cut to T, so 0x80 becomes -128 in int8_t; later ones
  // draw a new random value on each call.
  auto interesting = [&](int i) -> T {
    static const int64_t edges[] = {0,
                                    1,
                                    -1,
                                    2,
                                    7,
                                    -7,
                                    0x7f,
                                    0x80,
                                    0xff,
                                    0x7fff,
                                    0x8000,
                                    0x7fffffff,
                                    INT64_C(0x80000000),
                                    INT64_C(-0x80000000)};
    if (i < 14)
      return static_cast<T>(edges[i]);
    return static_cast<T>(rng());
  };
  for (uint8_t opcode : opcodes)
    for (int i = 0; i < 40; ++i)
      for (int j = 0; j < 40; ++j) {
        T a = interesting(i);
        T b = interesting(j);
        // Counts are brought below 32, or below 64 for 8-byte values, since native shifts are
        // undefined beyond that: -1 becomes 31 or 63. ShiftCounts covers larger counts.
        if (opcode == 50 || opcode == 49)
          a = static_cast<T>(static_cast<uint64_t>(a) % (size == 8 ? 64 : 32));
        if ((opcode == 14 || opcode == 15) && a == 0)
          continue;
        // At 4 and 8 bytes this quotient overflows natively and the fold refuses it by default.
        // Narrow types stay in, as their division is done in 64 bits.
        if (std::is_signed_v<T> && (opcode == 14 || opcode == 15) && a == T(-1) && (size >= 4) &&
            b == std::numeric_limits<T>::min())
          continue;
        int64_t expected = 0;
        int64_t got = 0;
        ASSERT_TRUE(native<T>(opcode, a, b, &expected));
        // A failed assertion leaves only check_type, so the caller still goes on to the next type.
        ASSERT_TRUE(
            t.fold(opcode, type, size, static_cast<int64_t>(a), static_cast<int64_t>(b), &got))
            << int(opcode);
        EXPECT_EQ(got, expected) << "opcode " << int(opcode) << " size " << size << " type "
                                 << int(type) << " a " << int64_t(a) << " b " << int64_t(b);
      }
}

TEST_F(IntFold, EveryOpcodeEqualsNativeArithmeticAtEverySize) {
  // A fixed seed makes failures repeatable; the types share one generator, so reordering the calls
  // changes their random values.
  std::mt19937_64 rng(20261218);
  check_type<int8_t>(*this, rng, 5);
  check_type<uint8_t>(*this, rng, 6);
  check_type<int16_t>(*this, rng, 5);
  check_type<uint16_t>(*this, rng, 6);
  check_type<int32_t>(*this, rng, 5);
  check_type<uint32_t>(*this, rng, 6);
  check_type<int64_t>(*this, rng, 5);
  check_type<uint64_t>(*this, rng, 6);
}

TEST_F(IntFold, ConstantsNormalizeBySizeAndType) {
  IlNode *c = k(0x80, 5, 1);
  il_normalize_constant(c);
  EXPECT_EQ(c->value1, -128);
  EXPECT_EQ(c->value2, -1);
  c = k(0x80, 6, 1);
  il_normalize_constant(c);
  EXPECT_EQ(c->value1, 128);
  EXPECT_EQ(c->value2, 0);
  // Type 4 extends the sign like type 5: the high half of 0x80000000 becomes -1, where type 6
  // gives 0.
  c = k(0x80000000LL, 4, 4);
  il_normalize_constant(c);
  EXPECT_EQ(c->value2, -1);
  c = k(0x80000000LL, 6, 4);
  il_normalize_constant(c);
  EXPECT_EQ(c->value2, 0);
}

TEST_F(IntFold, MostNegativeDividedByMinusOneOnlyInLanguageEight) {
  int64_t r = 0;
  EXPECT_FALSE(fold(14, 5, 4, -1, INT32_MIN, &r));
  EXPECT_FALSE(fold(15, 5, 4, -1, INT32_MIN, &r));
  // With this setting the division wraps: the quotient stays INT32_MIN and the remainder is 0.
  backend_options.source_language = 8;
  ASSERT_TRUE(fold(14, 5, 4, -1, INT32_MIN, &r));
  EXPECT_EQ(r, INT32_MIN);
  ASSERT_TRUE(fold(15, 5, 4, -1, INT32_MIN, &r));
  EXPECT_EQ(r, 0);
}

TEST_F(IntFold, RemainderAndModuloSigns) {
  struct Row {
    uint8_t opcode;
    // Opcode 15 takes the sign of the dividend, while 95 is non-negative in these rows even for a
    // negative divisor: -7 = -2 * 4 + 1 gives 1.
    int64_t dividend, divisor, expected;
  } rows[] = {{15, 7, -2, 1}, {15, -7, 2, -1}, {95, -7, 2, 1}, {95, -7, -2, 1}, {95, 7, -2, 1}};
  for (const Row &row : rows)
    for (int32_t size : {4, 8}) {
      int64_t r = 0;
      ASSERT_TRUE(fold(row.opcode, 5, size, row.divisor, row.dividend, &r));
      EXPECT_EQ(r, row.expected) << int(row.opcode) << " " << row.dividend << " " << size;
    }
}

TEST_F(IntFold, OverflowChecksRefuseOnlyRealOverflows) {
  backend_options.overflow_checking = true;
  auto checked = [&](uint8_t opcode, int64_t a, int64_t b, int64_t *r) {
    IlNode *n = op(opcode, opt_new_const(5, 4, a), opt_new_const(5, 4, b));
    n->attach_kind = ATTACH_OVERFLOW;
    n->attach = n; // any record
    return opt_fold_int_binary(n, r);
  };
  // Starting at 1 shows that the first fold really writes its 0.
  int64_t r = 1;
  ASSERT_TRUE(checked(16, 0, INT32_MAX, &r));
  EXPECT_EQ(r, 0);
  EXPECT_FALSE(checked(16, 2, INT32_MAX, &r));
  EXPECT_FALSE(checked(13, 1, INT32_MAX, &r));
  EXPECT_FALSE(checked(17, 1, INT32_MIN, &r));
  // 0x40000000 shifted by 1 is 2^31, one past INT32_MAX, whereas -0x40000000 gives exactly
  // INT32_MIN and is folded.
  EXPECT_FALSE(checked(50, 1, 0x40000000, &r));
  ASSERT_TRUE(checked(50, 1, -0x40000000, &r));
  EXPECT_EQ(r, INT32_MIN);
  ASSERT_TRUE(checked(13, 1, 2, &r));
  EXPECT_EQ(r, 3);
}

TEST_F(IntFold, ShiftCounts) {
  int64_t r = 0;
  ASSERT_TRUE(fold(50, 6, 4, 32, 1, &r));
  EXPECT_EQ(r, 0);
  // A count of -1 acts as 31 here, setting the top bit, although a count of 32 shifts everything
  // out.
  ASSERT_TRUE(fold(50, 5, 4, -1, 1, &r));
  EXPECT_EQ(r, INT32_MIN);
  ASSERT_TRUE(fold(49, 5, 4, 40, -8, &r));
  EXPECT_EQ(r, -1);
  ASSERT_TRUE(fold(50, 6, 8, 64, 1, &r));
  EXPECT_EQ(r, 0);
  // 49 on an unsigned node still fills with the top bit, as its translation does.
  ASSERT_TRUE(fold(49, 6, 4, 4, 0x80000000LL, &r));
  EXPECT_EQ(r, 0xF8000000LL);
  ASSERT_TRUE(fold(49, 6, 4, 40, 0x80000000LL, &r));
  EXPECT_EQ(r, 0xFFFFFFFFLL);
  ASSERT_TRUE(fold(49, 6, 8, 60, INT64_MIN, &r));
  EXPECT_EQ(r, -8);
  ASSERT_TRUE(fold(51, 6, 4, 4, 0x80000000LL, &r));
  EXPECT_EQ(r, 0x08000000LL);
  // Now counts are taken modulo the width: 32 acts as 0 for 4 bytes and 65 as 1 for 8 bytes.
  backend_options.shift_count_wraps = true;
  ASSERT_TRUE(fold(50, 6, 4, 32, 1, &r));
  EXPECT_EQ(r, 1);
  ASSERT_TRUE(fold(50, 6, 8, 65, 1, &r));
  EXPECT_EQ(r, 2);
}

TEST_F(IntFold, ComparisonSignednessFollowsOperandOne) {
  int64_t r = 0;
  // The same bits compare differently: 4294967295 <= 1 is false, but read as signed, -1 <= 1 is
  // true.
  ASSERT_TRUE(fold(19, 6, 4, 0xFFFFFFFFLL, 1, &r, 6));
  EXPECT_EQ(r, 0);
  ASSERT_TRUE(fold(19, 6, 4, 0xFFFFFFFFLL, 1, &r, 5));
  EXPECT_EQ(r, 1);
}

TEST_F(IntFold, DivisionByZeroIsRefusedAndReportedOnce) {
  IlNode *n = op(14, k(0), k(5));
  n->line = 12;
  int64_t r = 0;
  EXPECT_FALSE(opt_fold_int_binary(n, &r));
  EXPECT_TRUE(n->flags & 0x80000000u);
  // The first refusal marks the node; folding it again must leave the whole flag word unchanged.
  uint32_t flags = n->flags;
  EXPECT_FALSE(opt_fold_int_binary(n, &r));
  EXPECT_EQ(n->flags, flags);
  EXPECT_FALSE(fold(15, 5, 8, 0, 5, &r));
}

TEST_F(IntFold, UnaryFolds) {
  struct Row {
    uint8_t opcode;
    int32_t size;
    int64_t value;
    int32_t immediate;
    int64_t expected;
  } rows[] = {
      {2, 4, 5, 0, -5},
      {1, 4, -5, 0, 5},
      {1, 8, INT64_MIN, 0, INT64_MIN},
      {97, 4, 0, 0, -1},
      {5, 4, 10, -3, 7},
      {5, 8, INT64_C(0x100000000), -1, INT64_C(0xffffffff)},
      {65, 4, 77, 0, 77},
      {2, 4, INT32_MIN, 0, INT32_MIN},
  };
  for (const Row &row : rows) {
    IlNode *n = op(row.opcode, opt_new_const(5, row.size, row.value), nullptr, 5, row.size);
    // Opcode 5 adds this immediate to its operand. The row with 0x100000000 and -1 makes the
    // borrow cross from the high 32-bit half into the low one.
    n->value1 = row.immediate;
    int64_t r = 0;
    ASSERT_TRUE(opt_fold_int_unary(n, &r)) << int(row.opcode);
    EXPECT_EQ(opt_const_value(opt_new_const(5, row.size, r)), row.expected) << int(row.opcode);
  }
  // With checking on and an overflow record attached, negating INT32_MIN is refused; in the table
  // above it wraps to itself.
  backend_options.overflow_checking = true;
  IlNode *n = op(2, opt_new_const(5, 4, INT32_MIN));
  n->attach_kind = ATTACH_OVERFLOW;
  n->attach = n;
  int64_t r = 0;
  EXPECT_FALSE(opt_fold_int_unary(n, &r));
}

TEST_F(IntFold, RangeHelpers) {
  EXPECT_FALSE(opt_const_outside_int32(-1, -1));
  // Taken in value1, value2 order, the halves INT32_MIN and 0 form 2147483648, one above the int32
  // range.
  EXPECT_TRUE(opt_const_outside_int32(INT32_MIN, 0));
  EXPECT_TRUE(opt_const_outside_int32(5, 1));
  // 1 shifted by 31 is 2^31, which fits 4 unsigned bytes but not 4 signed ones.
  EXPECT_TRUE(opt_const_shift_fits(opt_new_const(6, 4, 1), 31));
  EXPECT_FALSE(opt_const_shift_fits(opt_new_const(5, 4, 1), 31));
  EXPECT_TRUE(opt_const_shift_fits(opt_new_const(5, 4, -1), 30));
  EXPECT_FALSE(opt_const_shift_fits(opt_new_const(6, 4, 3), 31));
  // A count of 33 is refused for a 4-byte constant even though the value is 0.
  EXPECT_FALSE(opt_const_shift_fits(opt_new_const(6, 4, 0), 33));
}

} // namespace
