// SIGN, MIN, MAX, EXPONENT, MOD, ROUND, SUCC, PRED, SCALE, SUM and PROD of
// FLOAT BINARY values in each format; SUCC and PRED checked against
// nextafter over seeded normal values.
#include "pli_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

using namespace plitest;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(FloatBuiltins, SignMinAndMax) {
  // Neither zero's sign bit nor a NaN counts as a sign; both give 0.
  EXPECT_EQ(ORXPMDSI(-0.0), 0);
  EXPECT_EQ(ORXPMDSI(kNaN), 0);
  EXPECT_EQ(ORXPMSSI(-2.5f), -1);
  // The value is far below the range of double and would become 0 there, so this passes only if
  // the argument stays in extended precision.
  EXPECT_EQ(ORXPMQSI(1e-4000L), 1);
  // A comparison with NaN is false, and the second operand is then the result. NaN therefore comes
  // back from second place but is dropped from first place.
  EXPECT_TRUE(std::isnan(ORXPMDMN(1, kNaN)));
  EXPECT_EQ(ORXPMDMN(kNaN, 1), 1);
  EXPECT_EQ(ORXPMDMX(kNaN, 1), 1);
  EXPECT_TRUE(std::isnan(ORXPMDMX(1, kNaN)));
  // Equal operands: the second is the result.
  EXPECT_TRUE(std::signbit(ORXPMDMN(0.0, -0.0)));
  EXPECT_FALSE(std::signbit(ORXPMDMX(-0.0, 0.0)));
  EXPECT_EQ(ORXPMSMN(2, 3), 2);
  EXPECT_EQ(ORXPMQMX(2, 3), 3);
}

TEST(FloatBuiltins, Exponent) {
  // The exponent belongs to a fraction from 0.5 up to 1: 1.0 is 0.5 * 2^1 and 0.25 is 0.5 * 2^-1.
  // Subnormals follow the same rule, so 2^-1074 gives -1073.
  EXPECT_EQ(ORXPMDEX(1.0), 1);
  EXPECT_EQ(ORXPMDEX(0.75), 0);
  EXPECT_EQ(ORXPMDEX(0.25), -1);
  EXPECT_EQ(ORXPMDEX(0), 0);
  EXPECT_EQ(ORXPMDEX(0x1p-1074), -1073);
  EXPECT_EQ(ORXPMSEX(0x1p-149f), -148);
  // Infinity is judged in extended format, where its exponent field is 32767, and 32767 - 16382 =
  // 16385.
  EXPECT_EQ(ORXPMDEX(INFINITY), 16385);
}

TEST(FloatBuiltins, ModAddsTheModulusToANegativeRemainder) {
  EXPECT_EQ(ORXPMDMD(-1, 3), 2);
  // The remainder -1 gets the modulus without its sign: -1 + 3 = 2. In the last case 1.5 is not
  // negative and stays, although the modulus is.
  EXPECT_EQ(ORXPMDMD(-1, -3), 2);
  EXPECT_EQ(ORXPMSMD(-7, 3), 2);
  EXPECT_EQ(ORXPMQMD(7, 3), 1);
  EXPECT_EQ(ORXPMDMD(7.5, -2), 1.5);
}

TEST(FloatBuiltins, RoundToSignificantBits) {
  // Halves round away from zero. 5 is 101 in binary; kept to 2 bits it lies midway between 4 and 6
  // and gives 6, and -5 gives -6.
  struct Case {
    double x;
    int n;
    double want;
  } cases[] = {{0.75, 1, 1.0}, {-0.75, 1, -1.0}, {0.625, 2, 0.75},
               {1.0, 1, 1.0},  {0, 5, 0},        {0.625, 3, 0.625},
               {5.0, 2, 6.0},  {-5.0, 2, -6.0},  {1.0 + 0x1p-52, 52, 1.0 + 0x1p-51}};
  for (const Case &c : cases) {
    EXPECT_EQ(ORXPMDRR(c.x, c.n), c.want) << c.x << " to " << c.n;
    EXPECT_EQ(ORXPMSRR(static_cast<float>(c.x), c.n), static_cast<float>(c.want)) << c.x;
    EXPECT_EQ(ORXPMQRR(c.x, c.n), c.want) << c.x;
  }
}

TEST(FloatBuiltins, SuccAndPredEdges) {
  EXPECT_EQ(ORXPMDSR(1.0), 1 + 0x1p-52);
  // Below 1.0 the spacing is half of that above it, hence 2^-53 here against 2^-52.
  EXPECT_EQ(ORXPMDPR(1.0), 1 - 0x1p-53);
  EXPECT_EQ(ORXPMDSR(-1.0), -(1 - 0x1p-53));
  // From zero the step goes to the smallest normal value, passing over the subnormals; nextafter
  // would give 2^-1074.
  EXPECT_EQ(ORXPMDSR(0), 0x1p-1022);
  EXPECT_EQ(ORXPMDPR(0), -0x1p-1022);
  EXPECT_EQ(ORXPMDSR(-0x1p-1022), 0);
  double z = ORXPMDPR(0x1p-1022);
  EXPECT_EQ(z, 0);
  // Stepping down to zero must give the positive zero.
  EXPECT_FALSE(std::signbit(z));
  EXPECT_EQ(ORXPMSSR(1.0f), 1 + 0x1p-23f);
  EXPECT_EQ(ORXPMSPR(0), -0x1p-126f);
  EXPECT_EQ(ORXPMQSR(1.0L), 1 + 0x1p-63L);
  EXPECT_EQ(ORXPMQPR(1.0L), 1 - 0x1p-64L);
  EXPECT_EQ(ORXPMQSR(0), 0x1p-16382L);
}

// Over normal values away from the format's ends, SUCC and PRED are the
// neighbours nextafter gives.
TEST(FloatBuiltins, SuccAndPredAreTheNeighboursOfNormalValues) {
  unsigned s = testSeed(20261217u);
  std::mt19937_64 rng(s);
  // The exponents stay clear of the subnormals, where SUCC and PRED part from nextafter, and of
  // overflow.
  std::uniform_int_distribution<int> exp_d(-1000, 1000), exp_s(-120, 120), exp_q(-16000, 16000);
  std::uniform_real_distribution<double> frac(0.5, 1.0);
  std::bernoulli_distribution neg(0.5);
  for (int i = 0; i < 5000; ++i) {
    double d = std::ldexp(frac(rng), exp_d(rng)) * (neg(rng) ? -1 : 1);
    ASSERT_EQ(ORXPMDSR(d), std::nextafter(d, INFINITY)) << d << " seed " << s;
    ASSERT_EQ(ORXPMDPR(d), std::nextafter(d, -INFINITY)) << d << " seed " << s;
    float f = static_cast<float>(std::ldexp(frac(rng), exp_s(rng)) * (neg(rng) ? -1 : 1));
    ASSERT_EQ(ORXPMSSR(f), std::nextafter(f, INFINITY)) << f << " seed " << s;
    ASSERT_EQ(ORXPMSPR(f), std::nextafter(f, -INFINITY)) << f << " seed " << s;
    // A double fills only 53 bits of the fraction. The added term is below 2^-56 and varies the
    // lowest bits of the 64-bit extended significand.
    long double q =
        std::ldexp(static_cast<long double>(frac(rng)) + rng() * 0x1p-120L, exp_q(rng)) *
        (neg(rng) ? -1 : 1);
    // The cast selects the long double form of nextafter, so the neighbour has extended spacing.
    ASSERT_EQ(ORXPMQSR(q), std::nextafter(q, static_cast<long double>(INFINITY)))
        << static_cast<double>(q) << " seed " << s;
    ASSERT_EQ(ORXPMQPR(q), std::nextafter(q, -static_cast<long double>(INFINITY)))
        << static_cast<double>(q) << " seed " << s;
  }
}

TEST(FloatBuiltins, ScaleIsTheLoadExponentEntry) {
  EXPECT_EQ(ORXPMDSB(3, 4), 48.0);
  // 2^-150 is half the smallest float subnormal and rounds to even, which is 0; the extended case
  // below is exactly the smallest subnormal and survives.
  EXPECT_EQ(ORXPMSSB(1, -150), 0.0f);
  EXPECT_EQ(ORXPMQSB(1, -16445), 0x1p-16445L);
}

TEST(FloatBuiltins, RealSumAndProductWithStride) {
  // A 3 x 2 matrix of doubles stored by rows: column 1 is 2, 4, 6.
  double m[3][2] = {{1, 2}, {3, 4}, {5, 6}};
  // The stride is in bytes: 16 is one row of two doubles, so each step stays in column 1.
  EXPECT_EQ(ORXPMDAS(&m[0][1], 3, 16), 12.0);
  EXPECT_EQ(ORXPMDAP(&m[0][1], 3, 16), 48.0);
  // A count of zero or less gives the neutral value, 0 for a sum and 1 for a product.
  EXPECT_EQ(ORXPMDAS(m, 0, 8), 0.0);
  EXPECT_EQ(ORXPMDAP(m, -2, 8), 1.0);
  // The single accumulator is stored after every step: 2^24 + 1 + 1 stays 2^24.
  float f[3] = {0x1p24f, 1, 1};
  EXPECT_EQ(ORXPMSAS(f, 3, 4), 0x1p24f);
  // The extended accumulator keeps what double would lose.
  uint8_t q[3][16] = {};
  const long double qv[3] = {0x1p53L, 1, 1};
  // An extended value has 10 meaningful bytes; the other 6 of each slot stay zero.
  for (int i = 0; i < 3; ++i)
    std::memcpy(q[i], &qv[i], 10);
  EXPECT_EQ(ORXPMQAS(q, 3, 16), 0x1p53L + 2);
  double dv[3] = {0x1p53, 1, 1};
  // In double, 2^53 + 1 is a tie that rounds back to 2^53, both times.
  EXPECT_EQ(ORXPMDAS(dv, 3, 8), 0x1p53);
}

TEST(FloatBuiltins, ComplexSumAndProduct) {
  float t[2][2] = {{0, 1}, {0, 1}};
  // Each element is i, and i * i = -1. The stride 8 covers one pair of floats.
  KBR_COMPLEX_S p = ORXPMTAP(t, 2, 8);
  EXPECT_EQ(p.re, -1.0f);
  EXPECT_EQ(p.im, 0.0f);
  double e[1][2] = {{3, -4}};
  KBR_COMPLEX_D one = ORXPMEAP(e, 1, 16);
  EXPECT_EQ(one.re, 3.0);
  EXPECT_EQ(one.im, -4.0);
  KBR_COMPLEX_D empty = ORXPMEAP(e, 0, 16);
  EXPECT_EQ(empty.re, 1.0);
  EXPECT_EQ(empty.im, 0.0);
  KBR_COMPLEX_D none = ORXPMEAS(e, -1, 16);
  EXPECT_EQ(none.re, 0.0);
  EXPECT_EQ(none.im, 0.0);
  // Extended parts in 16-byte slots: (1+2i)(3+4i) = -5+10i; sum 4+6i.
  uint8_t r[2][32] = {};
  const long double parts[4] = {1, 2, 3, 4};
  // The imaginary part starts 16 bytes after the real one, which makes the stride 32.
  for (int i = 0; i < 2; ++i) {
    std::memcpy(r[i], &parts[2 * i], 10);
    std::memcpy(r[i] + 16, &parts[2 * i + 1], 10);
  }
  KBR_COMPLEX_Q rp = ORXPMRAP(r, 2, 32);
  EXPECT_EQ(rp.re, -5.0L);
  EXPECT_EQ(rp.im, 10.0L);
  KBR_COMPLEX_Q rs = ORXPMRAS(r, 2, 32);
  EXPECT_EQ(rs.re, 4.0L);
  EXPECT_EQ(rs.im, 6.0L);
  // The new imaginary part uses the accumulator from before the element.
  double e3[3][2] = {{1, 1}, {1, 1}, {1, 1}}; // (1+i)^3 = -2+2i
  // After two factors the product is 2i. Using the already updated real part, 0, would make that
  // imaginary part 1 instead of 2.
  KBR_COMPLEX_D cube = ORXPMEAP(e3, 3, 16);
  EXPECT_EQ(cube.re, -2.0);
  EXPECT_EQ(cube.im, 2.0);
}

} // namespace
