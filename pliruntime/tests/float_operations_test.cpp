// FLOAT compare, prefix minus and infix operations of the expression
// evaluator; seeded long operations against Python's float and complex.
#include "pli_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace plitest;

namespace {

// The descriptors are shared by all tests below. The second argument true makes a complex one,
// whose operands are arrays of the real part followed by the imaginary part.
const PLI_DESCRIPTOR kShort = floatDesc(FloatFormat::Short);
const PLI_DESCRIPTOR kLong = floatDesc(FloatFormat::Long);
const PLI_DESCRIPTOR kExt = floatDesc(FloatFormat::Extended);
const PLI_DESCRIPTOR kShortC = floatDesc(FloatFormat::Short, true);
const PLI_DESCRIPTOR kLongC = floatDesc(FloatFormat::Long, true);
const PLI_DESCRIPTOR kExtC = floatDesc(FloatFormat::Extended, true);

// Real operands give -1, 0 or 1, and the NaN compared here gives -1. Complex operands have no
// order, so they give 0 for equal and 1 for different.
TEST(FloatOperations, Compare) {
  float one_s = 1;
  double one_d = 1, nan = std::numeric_limits<double>::quiet_NaN(), two = 2;
  EXPECT_EQ(ORXPZFPC(&one_s, &kShort, &one_d, &kLong), 0);
  EXPECT_EQ(ORXPZFPC(&nan, &kLong, &one_d, &kLong), -1);
  EXPECT_EQ(ORXPZFPC(&two, &kLong, &one_d, &kLong), 1);
  EXPECT_EQ(ORXPZFPC(&one_d, &kLong, &two, &kLong), -1);
  double a[2] = {1, 2}, b[2] = {1, 3};
  EXPECT_EQ(ORXPZFPC(a, &kLongC, a, &kLongC), 0);
  EXPECT_EQ(ORXPZFPC(a, &kLongC, b, &kLongC), 1);
  EXPECT_EQ(ORXPZFPC(b, &kLongC, a, &kLongC), 1); // never -1
  // A real operand beside a complex one counts as having imaginary part 0.
  double real2 = 2, c2[2] = {2, 0};
  EXPECT_EQ(ORXPZFPC(c2, &kLongC, &real2, &kLong), 0);
}

TEST(FloatOperations, PrefixMinusFlipsTheSignOfEachPart) {
  double zero = 0, r = 0;
  ORXPZFPP(&r, &kLong, &zero);
  // -0.0 == 0.0 holds, so only signbit shows that zero was negated rather than subtracted from
  // zero.
  EXPECT_TRUE(std::signbit(r));
  float fz = 0, fr = 0;
  ORXPZFPP(&fr, &kShort, &fz);
  EXPECT_TRUE(std::signbit(fr));
  double c[2] = {1, -2}, cr[2] = {};
  ORXPZFPP(cr, &kLongC, c);
  EXPECT_EQ(cr[0], -1.0);
  EXPECT_EQ(cr[1], 2.0);
  // Each extended part lies in a slot of 16 bytes, of which the value takes 10. The imaginary part
  // therefore starts at byte 16, and copying 10 bytes keeps the padding zero.
  uint8_t e[32] = {}, er[32] = {};
  long double v = 1.5L, w = -2.5L;
  std::memcpy(e, &v, 10);
  std::memcpy(e + 16, &w, 10);
  ORXPZFPP(er, &kExtC, e);
  long double got_re = 0, got_im = 0;
  std::memcpy(&got_re, er, 10);
  std::memcpy(&got_im, er + 16, 10);
  EXPECT_EQ(got_re, -1.5L);
  EXPECT_EQ(got_im, 2.5L);
}

// The operation codes are 1 add, 2 subtract, 3 multiply, 4 divide and 5 power. (1+2i)(3+4i) is
// (3-8) + (4+6)i = -5+10i, and (1+2i)/(3+4i) is (11+2i)/25 = 0.44+0.08i.
TEST(FloatOperations, InfixTable) {
  double a[2] = {1, 2}, b[2] = {3, 4}, r[2] = {};
  ORXPZFPI(r, &kLongC, a, &kLongC, 3, b, &kLongC);
  EXPECT_EQ(r[0], -5.0);
  EXPECT_EQ(r[1], 10.0);
  ORXPZFPI(r, &kLongC, a, &kLongC, 4, b, &kLongC);
  EXPECT_DOUBLE_EQ(r[0], 0.44);
  EXPECT_DOUBLE_EQ(r[1], 0.08);
  double six = 6, four = 4, q = 0;
  ORXPZFPI(&q, &kLong, &six, &kLong, 4, &four, &kLong);
  EXPECT_EQ(q, 1.5);
  ORXPZFPI(&q, &kLong, &six, &kLong, 0, &four, &kLong); // code 0 divides
  EXPECT_EQ(q, 1.5);
  ORXPZFPI(&q, &kLong, &six, &kLong, 2, &four, &kLong);
  EXPECT_EQ(q, 2.0);
  // A long operand is rounded to short before a short addition.
  double big = 1 + 0x1p-30, tiny = 0x1p-30;
  float s = 0;
  // Short values above 1 are 2^-23 apart, so the 2^-30 in big is lost and adding tiny changes
  // nothing.
  ORXPZFPI(&s, &kShort, &big, &kLong, 1, &tiny, &kLong);
  EXPECT_EQ(s, 1.0f);
  // A real operand of a complex result has imaginary part 0.
  double five = 5, c12[2] = {1, 2};
  // 5 - (1+2i) is 4-2i.
  ORXPZFPI(r, &kLongC, &five, &kLong, 2, c12, &kLongC);
  EXPECT_EQ(r[0], 4.0);
  EXPECT_EQ(r[1], -2.0);
}

// Checks both the result and which service computed it. The type of the base and that of the
// exponent choose the service together, so an integer exponent and a floating one lead to
// different names.
TEST(FloatOperations, PowersGoToThePowerServices) {
  // Counting is a global switch. The reset drops calls made earlier in the process, so that each
  // count below can be exactly 1, and the switch is turned off again at the end.
  kbrSetMathCounting(1);
  kbrResetMathCalls();
  double x = 2, y = 0.5, r = 0;
  ORXPZFPI(&r, &kLong, &x, &kLong, 5, &y, &kLong);
  EXPECT_DOUBLE_EQ(r, std::sqrt(2.0));
  EXPECT_EQ(kbrMathCalls("OKTDXPD"), 1);
  int32_t n = 10;
  PLI_DESCRIPTOR bin31 = fixedBin(31);
  long double e = 0;
  uint8_t ext[16] = {};
  long double two = 2;
  std::memcpy(ext, &two, 10);
  // The exponent keeps its own FIXED BIN descriptor; 2 to the 10 has to come out exactly.
  ORXPZFPI(&e, &kExt, ext, &kExt, 5, &n, &bin31);
  EXPECT_EQ(e, 1024.0L);
  EXPECT_EQ(kbrMathCalls("OKTQXPI"), 1);
  float c[2] = {0, 1}, cr[2] = {};
  int32_t two_n = 2;
  ORXPZFPI(cr, &kShortC, c, &kShortC, 5, &two_n, &bin31); // i^2
  EXPECT_EQ(cr[0], -1.0f);
  EXPECT_EQ(kbrMathCalls("OKTTXPI"), 1);
  float w[2] = {2, 0};
  ORXPZFPI(cr, &kShortC, c, &kShortC, 5, w, &kShortC);
  EXPECT_EQ(kbrMathCalls("OKTTXPT"), 1);
  // With the complex exponent 2+0i the result is only close to -1, while the integer exponent
  // above gives it exactly.
  EXPECT_NEAR(cr[0], -1.0f, 1e-6);
  kbrSetMathCounting(0);
}

// Hexadecimal floating text is exact, so Python computes with the very same operands.
std::string hexd(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%a", v);
  return buf;
}

// Units in the last place of the larger part between got and want.
double ulps(const double got[2], const double want[2]) {
  // Both errors are measured against the larger part. Cancellation can leave the smaller part with
  // few good bits, and its own unit would make a sound result look wrong.
  double scale = std::max(std::fabs(want[0]), std::fabs(want[1]));
  // A long has 52 fraction bits: for a scale of 3, ilogb is 1 and the unit is 2^-51.
  double unit = std::ldexp(1.0, std::ilogb(scale) - 52);
  return std::max(std::fabs(got[0] - want[0]), std::fabs(got[1] - want[1])) / unit;
}

TEST(FloatOperations, SeededLongOperationsAgreeWithPython) {
  unsigned s = testSeed(130u);
  std::mt19937_64 rng(s);
  std::uniform_real_distribution<double> value(-1e3, 1e3);
  // Keeps operands and result until the reference has answered. For real operations the second
  // elements stay zero.
  struct Op {
    int code;
    bool complex;
    double a[2], b[2], r[2];
  };
  std::vector<Op> ops;
  std::string input;
  for (int i = 0; i < 10000; ++i) {
    // Codes run from 1 to 4, so powers are left out. Braced initializers are evaluated from left
    // to right, which fixes the order of the random draws and lets a seed reproduce the same
    // cases.
    Op o{static_cast<int>(1 + rng() % 4),
         (rng() & 1) != 0,
         {value(rng), 0},
         {value(rng), 0},
         {0, 0}};
    if (o.complex) {
      o.a[1] = value(rng);
      o.b[1] = value(rng);
    }
    const PLI_DESCRIPTOR *d = o.complex ? &kLongC : &kLong;
    ORXPZFPI(o.r, d, o.a, d, o.code, o.b, d);
    input += "F " + std::to_string(o.code) + " " + hexd(o.a[0]) + " " + hexd(o.a[1]) + " " +
             hexd(o.b[0]) + " " + hexd(o.b[1]) + "\n";
    ops.push_back(o);
  }
  // All operations go to one run of the script, as starting Python for each of them would be slow.
  std::vector<std::string> answers = runOracle("eval_cases.py", input);
  // Answers are matched to operations by position only, so a missing line would shift all that
  // follow.
  ASSERT_EQ(answers.size(), ops.size()) << "seed " << s;
  int failures = 0;
  for (size_t i = 0; i < ops.size(); ++i) {
    char re[64], im[64];
    ASSERT_EQ(std::sscanf(answers[i].c_str(), "%63s %63s", re, im), 2);
    double want[2] = {std::strtod(re, nullptr), std::strtod(im, nullptr)};
    const Op &o = ops[i];
    // Real operations round once from extended; complex ones may differ from
    // Python's scaled division and fused steps by a few units.
    double bound = o.complex ? 4 : 1;
    if (ulps(o.r, want) > bound && ++failures <= 5)
      ADD_FAILURE() << "op " << o.code << " (" << o.a[0] << "," << o.a[1] << ") (" << o.b[0] << ","
                    << o.b[1] << "): " << o.r[0] << "," << o.r[1] << " want " << want[0] << ","
                    << want[1] << " seed " << s;
  }
  EXPECT_EQ(failures, 0);
}

} // namespace
