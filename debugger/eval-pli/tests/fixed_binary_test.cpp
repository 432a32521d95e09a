// FIXED BINARY arithmetic of scaled 32-bit integers: alignment, rescaling,
// division under both rules, and which condition a value out of range raises.
#include "evaluation.hpp"
#include "result_types.hpp"

#include "orxws20.h"
#include "pli_guarded_frame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

using namespace plieval;

// kNone is negative to stay apart from the 0 that the handler below stores when it finds no
// record.
constexpr int kNone = -1, kFixedOverflow = PLI_FIXEDOVERFLOW, kSize = PLI_SIZE;

// The scale is stored with 128 added, so q = 1 becomes 129. A stored integer n then stands for n
// divided by 2 to the power q.
PLI_DESCRIPTOR binary(int p, int q, uint8_t flags = 0) {
  PLI_DESCRIPTOR d{};
  d.arith.type = t_fixed_bin;
  d.arith.flags = flags;
  d.arith.precision = static_cast<uint8_t>(p);
  d.arith.scale = static_cast<uint8_t>(q + 128);
  return d;
}

class FixedBinary : public ::testing::Test {
protected:
  void SetUp() override {
    ORXINITX();
    // The tests change the shared rules, so they are saved here and put back in TearDown, which
    // also runs after a failed assertion.
    saved_ = arithmeticRules();
  }
  void TearDown() override { arithmeticRules() = saved_; }
  // The code of the condition body raised (kNone when it returned).
  static int raised(const std::function<void()> &body) {
    // The value changes only if the handler runs, so a body that returns normally leaves kNone.
    int code = kNone;
    PliGuardedFrame frame(
        "TEST",
        [](void *c) {
          // The condition being handled is taken from the entry after the head of the chain, and
          // its code goes out through the context pointer, as the handler captures nothing.
          const PLI_CONDITION_RECORD *handled = ORXPERNG()->next;
          *static_cast<int *>(c) = handled != nullptr ? handled->code : 0;
        },
        &code);
    frame.run([&] { body(); });
    return code;
  }
  ArithmeticRules saved_;
};

TEST_F(FixedBinary, AlignedAdditionAndShifts) {
  const PLI_DESCRIPTOR s1 = binary(31, 1), s0 = binary(31, 0);
  int32_t v = 0;
  // The operand with the smaller scale is shifted up first: 1 at scale 0 becomes 2 at scale 1, and
  // 6 + 2 gives 8.
  EXPECT_EQ(raised([&] { v = BIN_ADD_ALIGNED(6, &s1, 1, &s0); }), kNone);
  EXPECT_EQ(v, 8); // 3 + 1 = 4.0 at scale 1
  EXPECT_EQ(raised([&] { v = BIN_ADD_ALIGNED(7, &s1, 1, &s0); }), kNone);
  EXPECT_EQ(v, 9); // the fraction bit stays
  EXPECT_EQ(raised([&] { v = BIN_SUB_ALIGNED(1, &s0, 7, &s1); }), kNone);
  EXPECT_EQ(v, -5); // 1 - 3.5
  EXPECT_EQ(raised([&] { v = BIN_ADD_ALIGNED(2147483647, &s0, 1, &s0); }), kFixedOverflow);
  EXPECT_EQ(raised([&] { v = BIN_SUB_ALIGNED(INT32_MIN, &s0, 1, &s0); }), kFixedOverflow);
  // Only an exact result outside 32 bits overflows.
  EXPECT_EQ(raised([&] { v = BIN_ADD_ALIGNED(1, &s1, 1073741824, &s0); }), kFixedOverflow);
  // Doubling -1073741823 gives -2147483646, and adding -1 still fits, whereas the positive pair
  // above reaches 2147483649.
  EXPECT_EQ(raised([&] { v = BIN_ADD_ALIGNED(-1, &s1, -1073741823, &s0); }), kNone);
  EXPECT_EQ(v, -2147483647);
  const PLI_DESCRIPTOR s40 = binary(31, 40);
  // A shift of 40 bits pushes a 1 out of the word, but a 0 stays 0, so the next sum is simply 5.
  EXPECT_EQ(raised([&] { v = BIN_ADD_ALIGNED(5, &s40, 1, &s0); }), kFixedOverflow);
  EXPECT_EQ(raised([&] { v = BIN_ADD_ALIGNED(5, &s40, 0, &s0); }), kNone);
  EXPECT_EQ(v, 5);

  EXPECT_EQ(BIN_SCALE_SHIFT(-1, -1), -1); // toward minus infinity
  // At this distance the result is 0 even for a negative value, unlike the -1 that the one-bit
  // shift gives.
  EXPECT_EQ(BIN_SCALE_SHIFT(-1, -40), 0);
  EXPECT_EQ(BIN_SCALE_SHIFT(-7, -1), -4);
  EXPECT_EQ(BIN_SCALE_SHIFT(0, 40), 0);
  EXPECT_EQ(BIN_SCALE_SHIFT(3, 4), 48);
  // 1 shifted by 31 is 2147483648, one above the largest value, while -1 shifted by 31 is exactly
  // the smallest one.
  EXPECT_EQ(raised([&] { v = BIN_SCALE_SHIFT(1, 31); }), kFixedOverflow);
  EXPECT_EQ(raised([&] { v = BIN_SCALE_SHIFT(-1, 31); }), kNone);
  EXPECT_EQ(v, INT32_MIN);
  EXPECT_EQ(raised([&] { v = BIN_SCALE_SHIFT(1, 32); }), kFixedOverflow);
}

TEST_F(FixedBinary, DivisionUnderBothRules) {
  int32_t out[2] = {};
  const int32_t ten = 10, four = 4, seven = 7, two = 2;
  const PLI_DESCRIPTOR s2 = binary(31, 2), s0 = binary(31, 0);
  arithmeticRules().binary_rule = false;
  // The dividend stands for 2.5, yet this rule divides the stored 10 by 4 and drops the remainder.
  EXPECT_EQ(raised([&] { ORXQXBI(out, &s0, &ten, &s2, 4, &four, &s0); }), kNone);
  EXPECT_EQ(out[0], 2); // stored integers, scales ignored
  arithmeticRules().binary_rule = true;
  // The operand's precision fixes its storage: 15 goes with a 16-bit integer, 31 with a 32-bit
  // one. 7 / 2 is 3.5, and 3.5 * 65536 is 229376.
  const PLI_DESCRIPTOR p15 = binary(15, 0), r16 = binary(31, 16);
  const int16_t seven16 = 7;
  EXPECT_EQ(raised([&] { ORXQXBI(out, &r16, &seven16, &p15, 4, &two, &s0); }), kNone);
  EXPECT_EQ(out[0], 229376); // 3.5 at scale 16
  // A complex dividend: each part divided and stored in its own place.
  const PLI_DESCRIPTOR c15 = binary(15, 0, f_complex), c16 = binary(31, 16, f_complex);
  // The parts lie next to each other, real part first. -3 / 2 is -1.5, stored at scale 16 as
  // -98304.
  const int16_t parts[2] = {7, -3};
  EXPECT_EQ(raised([&] { ORXQXBI(out, &c16, parts, &c15, 4, &two, &s0); }), kNone);
  EXPECT_EQ(out[0], 229376);
  EXPECT_EQ(out[1], -98304);
  const int32_t zero = 0;
  EXPECT_EQ(raised([&] { ORXQXBI(out, &s0, &seven, &s0, 4, &zero, &s0); }), PLI_ZERODIVIDE);
}

TEST_F(FixedBinary, SizeOutsideAndFixedOverflowInsideTheOperation) {
  const PLI_DESCRIPTOR b7 = binary(7, 0), u8 = binary(8, 0, f_unsigned), b10 = binary(10, 0);
  const PLI_DESCRIPTOR b31 = binary(31, 0);
  uint8_t byte = 0;
  int16_t half = 0;
  int32_t whole = 0;
  // Negating -128 gives 128, which a signed byte cannot hold, so SIZE is raised; the 32-bit
  // minimum below comes back unchanged with no condition.
  const int8_t minus128 = -128;
  EXPECT_EQ(raised([&] { BIN_NEGATE(&byte, &b7, &minus128); }), kSize);
  const int32_t min = INT32_MIN;
  EXPECT_EQ(raised([&] { BIN_NEGATE(&whole, &b31, &min); }), kNone);
  EXPECT_EQ(whole, INT32_MIN);
  EXPECT_EQ(raised([&] { BIN_STORE_REAL(1000, &half, &b10); }),
            kNone); // the width, not the precision
  EXPECT_EQ(half, 1000);
  EXPECT_EQ(raised([&] { BIN_STORE_REAL(255, &byte, &u8); }), kNone);
  EXPECT_EQ(raised([&] { BIN_STORE_REAL(-1, &byte, &u8); }), kSize);
  EXPECT_EQ(raised([&] { BIN_STORE_REAL(32768, &half, &b10); }), kSize);
  // The same store inside an operation is FIXEDOVERFLOW, and SIZE again after it.
  const int8_t a = 100, b = 100;
  // 100 + 100 is 200, above the 127 a signed byte holds.
  EXPECT_EQ(raised([&] { ORXQXBI(&byte, &b7, &a, &b7, 1, &b, &b7); }), kFixedOverflow);
  // The operation before this was left through a condition rather than a return, so getting SIZE
  // here shows that its state does not linger.
  EXPECT_EQ(raised([&] { BIN_STORE_REAL(200, &byte, &b7); }), kSize);
  // 65536 * 65536 is 2 to the power 32, too large for the 32-bit result.
  const int32_t big = 65536;
  EXPECT_EQ(raised([&] { ORXQXBI(&whole, &b31, &big, &b31, 3, &big, &b31); }), kFixedOverflow);
}

TEST_F(FixedBinary, Comparisons) {
  const PLI_DESCRIPTOR s1 = binary(31, 1), s0 = binary(31, 0);
  const int32_t three = 3, two = 2, one = 1, minus3 = -3, minus2 = -2;
  EXPECT_EQ(BIN_COMPARE(&three, &s1, &one, &s0), 1);     // 1.5 > 1: the low bit after the shift
  EXPECT_EQ(BIN_COMPARE(&two, &s1, &one, &s0), 0);       // 1.0 = 1
  // Shifting -3 right by one gives -2, equal to the other side, so the bit shifted out, a 1, makes
  // the first operand the greater.
  EXPECT_EQ(BIN_COMPARE(&minus3, &s1, &minus2, &s0), 1); // -1.5 > -2
  EXPECT_EQ(BIN_COMPARE(&one, &s0, &two, &s0), -1);
  // A difference of scales of 31 and more: the low 31 bits decide equality.
  const PLI_DESCRIPTOR s40 = binary(31, 40);
  const int32_t low = 5, none = 0;
  // 5 at scale 40 is tiny but not zero, so it must compare greater than 0.
  EXPECT_EQ(BIN_COMPARE(&low, &s40, &none, &s0), 1);
  EXPECT_EQ(BIN_COMPARE(&none, &s40, &none, &s0), 0);
  const PLI_DESCRIPTOR c0 = binary(31, 0, f_complex);
  // A real operand compares as if its imaginary part were 0, so z equals 1 and w does not.
  const int32_t z[2] = {1, 0}, w[2] = {1, 1};
  EXPECT_EQ(BIN_COMPARE(z, &c0, &one, &s0), 0);
  EXPECT_EQ(BIN_COMPARE(w, &c0, &one, &s0), 1);
  EXPECT_EQ(BIN_COMPARE(&two, &s0, w, &c0), 1); // never "less" for complex operands
}

} // namespace
