// COMPLEX FIXED BINARY multiply, divide, power and ABS, and the FIXED BINARY
// operations of the expression evaluator; seeded real operations against
// Python's integers.
#include "pli_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace plitest;

namespace {

// Adds the complex flag to the caller's own. A value is then two numbers side by side, real part
// first, both of the given precision and scale.
PLI_DESCRIPTOR complexBin(int precision, int scale = 0, uint8_t flags = 0) {
  return fixedBin(precision, scale, static_cast<uint8_t>(flags | PLI_FLAG_COMPLEX));
}

TEST(ComplexFixedBinary, Multiply) {
  PLI_DESCRIPTOR d = complexBin(31);
  // (1+2i)(3+4i): the real part is 3 - 8 = -5, the imaginary part 4 + 6 = 10.
  int32_t x[2] = {1, 2}, y[2] = {3, 4}, r[2] = {};
  ORXPMVUA(x, &d, y, &d, r, &d);
  EXPECT_EQ(r[0], -5);
  EXPECT_EQ(r[1], 10);
  // 1.5 (3 at scale 1) times 2 into scale 1: 3.0 is stored as 6.
  PLI_DESCRIPTOR dx = complexBin(31, 1), dr = complexBin(31, 1);
  int32_t a[2] = {3, 0}, b[2] = {2, 0};
  // The product has scale 1 + 0, the same as the result, so 3 * 2 is stored without a shift.
  ORXPMVUA(a, &dx, b, &d, r, &dr);
  EXPECT_EQ(r[0], 6);
  EXPECT_EQ(r[1], 0);
  // One-byte parts, the imaginary part at offset 1; eight-byte parts.
  PLI_DESCRIPTOR d7 = complexBin(7), u8 = complexBin(8, 0, PLI_FLAG_UNSIGNED);
  int8_t s7[2] = {-3, 2};
  uint8_t r8[2] = {};
  ORXPMVUA(s7, &d7, s7, &d7, r8, &u8); // (-3+2i)^2 = 5-12i, stored as low bytes
  EXPECT_EQ(r8[0], 5);
  // The low byte of -12 is 244; the unsigned target takes it as it is, with no condition expected.
  EXPECT_EQ(r8[1], static_cast<uint8_t>(-12));
  PLI_DESCRIPTOR d63 = complexBin(63);
  int64_t big[2] = {1LL << 40, 0}, big_r[2] = {};
  ORXPMVUA(big, &d63, big, &d63, big_r, &d63);
  EXPECT_EQ(big_r[0], INT64_MIN); // 2^80 is beyond 64 bits: -2^63
}

TEST(ComplexFixedBinary, BigEndianPartsReadAndWrite) {
  PLI_DESCRIPTOR d = complexBin(31, 0, PLI_FLAG_REVERSED);
  // The value 5 with its bytes reversed. Multiplying by 1 leaves the bytes unchanged only if
  // operands and result are all handled in big-endian order.
  uint8_t x[8] = {0, 0, 0, 5, 0, 0, 0, 0}, one[8] = {0, 0, 0, 1, 0, 0, 0, 0}, r[8] = {};
  ORXPMVUA(x, &d, one, &d, r, &d);
  EXPECT_EQ(hex(r, 8), "00 00 00 05 00 00 00 00");
}

TEST(ComplexFixedBinary, Divide) {
  PLI_DESCRIPTOR d = complexBin(31);
  // r starts as 7, 7 so that the expected zeros must really have been stored. 1 / i is -i.
  int32_t one[2] = {1, 0}, i[2] = {0, 1}, two[2] = {2, 0}, r[2] = {7, 7};
  ORXPMVUB(one, &d, i, &d, r, &d);
  EXPECT_EQ(r[0], 0);
  EXPECT_EQ(r[1], -1);
  PLI_DESCRIPTOR dr5 = complexBin(31, 5);
  // 1 / 2 is cut to 0 before the result scale is applied; had the fraction been kept, 0.5 at scale
  // 5 would be 16.
  ORXPMVUB(one, &d, two, &d, r, &dr5); // no fraction bits when both scales are 0
  EXPECT_EQ(r[0], 0);
  // x = 1.0 (2 at scale 1), precision 15, pre-scaled to 131072; 0.5 at scale 17.
  PLI_DESCRIPTOR dx = complexBin(15, 1), dr = complexBin(31, 17);
  int16_t x[2] = {2, 0};
  // 131072 / 2 = 65536, which is 0.5 * 2^17 and so needs no further shift.
  ORXPMVUB(x, &dx, two, &d, r, &dr);
  EXPECT_EQ(r[0], 65536);
  EXPECT_EQ(r[1], 0);
  // Real by complex: 2 / (1 + i) = 1 - i.
  PLI_DESCRIPTOR real = fixedBin(31);
  int32_t two_real = 2, one_i[2] = {1, 1};
  // Multiplying above and below by 1 - i gives 2(1 - i) / 2.
  ORXPMVUC(&two_real, &real, one_i, &d, r, &d);
  EXPECT_EQ(r[0], 1);
  EXPECT_EQ(r[1], -1);
}

TEST(ComplexFixedBinary, DivideByZeroRaisesZerodivide) {
  PliTestFrame frame;
  int raised = 0;
  frame.on(PLI_ZERODIVIDE, [&] {
    ++raised;
    frame.goTo(1);
  });
  PLI_DESCRIPTOR d = complexBin(31);
  int32_t one[2] = {1, 0}, zero[2] = {0, 0}, r[2] = {};
  // The divisor counts as zero when both of its parts are; the label 1 shows that the ON-unit's GO
  // TO ended the division.
  EXPECT_EQ(frame.run([&] { ORXPMVUB(one, &d, zero, &d, r, &d); }), 1);
  EXPECT_EQ(raised, 1);
}

TEST(ComplexFixedBinary, Power) {
  PLI_DESCRIPTOR d = complexBin(31), d1 = complexBin(31, 1), d3 = complexBin(31, 3);
  int32_t x[2] = {1, 1}, r[2] = {};
  // (1+i)^2 = 2i, so the real part cancels to 0.
  ORXPMVUD(x, &d, 2, r, &d);
  EXPECT_EQ(r[0], 0);
  EXPECT_EQ(r[1], 2);
  ORXPMVUD(x, &d1, 0, r, &d3); // 1 * 2^(3 - 0)
  EXPECT_EQ(r[0], 8);
  EXPECT_EQ(r[1], 0);
  ORXPMVUD(x, &d1, -2, r, &d3); // k = 3 + 2
  EXPECT_EQ(r[0], 32);
  int32_t y[2] = {3, -1};
  // The factor is 2^(result scale - operand scale * exponent), here 4, applied to both parts: 3
  // becomes 12 and -1 becomes -4.
  ORXPMVUD(y, &d1, 1, r, &d3); // rescaled by 2^(3 - 1)
  EXPECT_EQ(r[0], 12);
  EXPECT_EQ(r[1], -4);
}

TEST(ComplexFixedBinary, Abs) {
  EXPECT_EQ(ORXPMRUA(3, 4), 5);
  // The root is brought to an integer: sqrt(2) = 1.41 gives 1 and sqrt(5) = 2.24 gives 2.
  EXPECT_EQ(ORXPMRUA(1, 1), 1);
  EXPECT_EQ(ORXPMRUA(1, 2), 2);
  EXPECT_EQ(ORXPMRUA(-5, 12), 13);
  ResumeAll resume;
  PLI_CONDITION_RECORD *rec = ORXPERNG();
  // Cleared first, so the code read below can only come from this call. The magnitude is about
  // 1.41 * 2^31, beyond 31 bits.
  rec->code = 0;
  EXPECT_EQ(ORXPMRUA(2147483647, 2147483647), 0);
  EXPECT_EQ(rec->code, PLI_FIXEDOVERFLOW);
}

// A code of 0 means that neither unit ran.
struct Outcome {
  int code = 0; // condition the caller's unit saw
  intptr_t label = 0;
};

// Runs one infix operation under a frame whose units note FIXEDOVERFLOW and
// SIZE and leave by GO TO.
Outcome infix(void *r, const PLI_DESCRIPTOR &dr, const void *a, const PLI_DESCRIPTOR &da, int op,
              const void *b, const PLI_DESCRIPTOR &db, int selector) {
  // The units write to o by reference, so it must outlive the run.
  Outcome o;
  PliTestFrame frame;
  frame.on(PLI_FIXEDOVERFLOW, [&] {
    o.code = PLI_FIXEDOVERFLOW;
    frame.goTo(1);
  });
  frame.on(PLI_SIZE, [&] {
    o.code = PLI_SIZE;
    frame.goTo(1);
  });
  o.label = frame.run([&] { ORXPZXBI(r, &dr, a, &da, op, b, &db, selector); });
  return o;
}

TEST(FixedBinaryOperations, OverflowIsReportedAsTheSelectorAsks) {
  PLI_DESCRIPTOR d15 = fixedBin(15), d31 = fixedBin(31);
  int16_t a = 32767, one = 1, r16 = 0;
  // 32767 + 1 = 32768 needs more than 15 bits. Selector 0 reports that as FIXEDOVERFLOW and
  // selector 1 as SIZE; the target keeps its old 0.
  Outcome o = infix(&r16, d15, &a, d15, 1, &one, d15, 0);
  EXPECT_EQ(o.code, PLI_FIXEDOVERFLOW);
  EXPECT_EQ(r16, 0);
  o = infix(&r16, d15, &a, d15, 1, &one, d15, 1);
  EXPECT_EQ(o.code, PLI_SIZE);
  int32_t r32 = 0;
  // The same sum fits a 31-bit result, so it is the target's precision that decides and not that
  // of the operands.
  o = infix(&r32, d31, &a, d15, 1, &one, d15, 0);
  EXPECT_EQ(o.code, 0);
  EXPECT_EQ(r32, 32768);
  PLI_DESCRIPTOR u8 = fixedBin(8, 0, PLI_FLAG_UNSIGNED);
  // A marker value: 0 - 1 is negative and cannot go into an unsigned target, which must therefore
  // still hold 9.
  uint8_t ru = 9;
  int16_t zero = 0;
  o = infix(&ru, u8, &zero, d15, 2, &one, d15, 1);
  EXPECT_EQ(o.code, PLI_SIZE);
  EXPECT_EQ(ru, 9);
  // After the operation its ON-unit is gone: a SIZE raised now reaches the
  // caller as SIZE.
  PliTestFrame frame;
  int seen = 0;
  frame.on(PLI_SIZE, [&] {
    seen = PLI_SIZE;
    frame.goTo(1);
  });
  // If the operation's own unit were still established, this SIZE could be turned into another
  // condition before reaching the caller.
  frame.run([] { ORXPERSI(); });
  EXPECT_EQ(seen, PLI_SIZE);
}

TEST(FixedBinaryOperations, Table) {
  PLI_DESCRIPTOR d = fixedBin(31), c = fixedBin(31, 0, PLI_FLAG_COMPLEX);
  struct Case {
    int32_t a, b;
    int op;
    int32_t want;
  } cases[] = {{-7, 2, 4, -3}, {7, -2, 4, -3}, {3, 4, 5, 81},   {3, 0, 5, 3},
               {6, 4, 0, 1},   {5, 3, 2, 2},   {-4, 6, 3, -24}, {INT32_MIN, -1, 4, INT32_MIN}};
  // In these rows 2 subtracts, 3 multiplies, 4 divides and 5 raises to a power. Division cuts
  // toward zero, so -7 / 2 is -3, and INT32_MIN / -1 stays INT32_MIN with no condition.
  for (const Case &k : cases) {
    int32_t r = 0;
    EXPECT_EQ(infix(&r, d, &k.a, d, k.op, &k.b, d, 0).code, 0);
    EXPECT_EQ(r, k.want) << k.a << " op " << k.op << " " << k.b;
  }
  int32_t five = 5, z[2] = {1, 2}, r[2] = {};
  // The real operand counts as 5+0i: 5 - (1+2i) = 4-2i.
  infix(r, c, &five, d, 2, z, c, 0);
  EXPECT_EQ(r[0], 4);
  EXPECT_EQ(r[1], -2);
  infix(r, c, z, c, 3, z, c, 0); // (1+2i)^2 through the complex multiply
  EXPECT_EQ(r[0], -3);
  EXPECT_EQ(r[1], 4);
  int32_t three = 3;
  infix(r, c, z, c, 5, &three, d, 0); // (1+2i)^3 = -11-2i
  EXPECT_EQ(r[0], -11);
  EXPECT_EQ(r[1], -2);
  int32_t w[2] = {6, -4}, two = 2;
  // A real divisor divides both parts: (6-4i) / 2 = 3-2i.
  infix(r, c, w, c, 4, &two, d, 0);
  EXPECT_EQ(r[0], 3);
  EXPECT_EQ(r[1], -2);
  int32_t one = 1, one_re[2] = {1, 0};
  // With a complex operand the answer tells unequal from equal: 1+2i differs from 1 in its
  // imaginary part alone, while 1+0i equals it. Two real operands are ordered, giving 1 or -1.
  EXPECT_EQ(ORXPZXBC(z, &c, &one, &d), 1);
  EXPECT_EQ(ORXPZXBC(one_re, &c, &one, &d), 0);
  EXPECT_EQ(ORXPZXBC(&five, &d, &one, &d), 1);
  EXPECT_EQ(ORXPZXBC(&one, &d, &five, &d), -1);
  // The prefix operation negates both parts.
  ORXPZXBP(r, &c, z);
  EXPECT_EQ(r[0], -1);
  EXPECT_EQ(r[1], -2);
}

TEST(FixedBinaryOperations, SeededOperationsAgreeWithPythonIntegers) {
  // The seed appears in the failure messages, so that a failing sequence can be run again.
  unsigned s = testSeed(131u);
  std::mt19937_64 rng(s);
  PLI_DESCRIPTOR d = fixedBin(31);
  struct Op {
    int code;
    int32_t a, b, r;
    bool zero_divide;
  };
  std::vector<Op> ops;
  std::string input;
  for (int i = 0; i < 10000; ++i) {
    int bits = 1 + static_cast<int>(rng() % 31);
    // Gives a signed value of the chosen width: for 3 bits, 0 to 7 less 4 is -4 to 3. Drawing the
    // width first makes small operands as frequent as large ones.
    auto value = [&] {
      return static_cast<int32_t>(static_cast<int64_t>(rng() >> (64 - bits)) - (1LL << (bits - 1)));
    };
    // Braces evaluate their items from left to right, so the draws for code, a and b come in a
    // fixed order for a given seed.
    Op o{1 + static_cast<int>(rng() % 4), value(), value(), 0, false};
    // Wide operands are rarely zero by chance, so about one case in fifty is given a zero second
    // operand to exercise ZERODIVIDE.
    if (rng() % 50 == 0)
      o.b = 0;
    PliTestFrame frame;
    frame.on(PLI_ZERODIVIDE, [&] {
      o.zero_divide = true;
      frame.goTo(1);
    });
    frame.run([&] { ORXPZXBI(&o.r, &d, &o.a, &d, o.code, &o.b, &d, 0); });
    // Input lines and ops grow in step, so answer i belongs to operation i; one oracle run then
    // covers all cases.
    input += "B " + std::to_string(o.code) + " " + std::to_string(o.a) + " " + std::to_string(o.b) +
             "\n";
    ops.push_back(o);
  }
  std::vector<std::string> answers = runOracle("eval_cases.py", input);
  // Must stop here on a mismatch, because the loop indexes answers by the size of ops.
  ASSERT_EQ(answers.size(), ops.size()) << "seed " << s;
  int failures = 0;
  for (size_t i = 0; i < ops.size(); ++i) {
    const Op &o = ops[i];
    const std::string &want = answers[i];
    // Z stands for a raised ZERODIVIDE, whose result field holds nothing to compare.
    std::string got = o.zero_divide ? "Z" : std::to_string(o.r);
    // Every mismatch is counted but only the first five are printed.
    if (got != want && ++failures <= 5)
      ADD_FAILURE() << o.a << " op " << o.code << " " << o.b << " gives " << got << ", want "
                    << want << ", seed " << s;
  }
  EXPECT_EQ(failures, 0);
}

} // namespace
