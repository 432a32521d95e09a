// Floating-point comparisons, with python3's fractions computing each expected
// answer.
#include "operands.hpp"
#include "python_oracle.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace cobtest;

namespace {

// Compares integer and floating-point operands through the comparison exports and checks the
// equal, less and greater answers. Expected results come from python3, which converts integers to
// double with one rounding and then compares exact fractions, or from a short table of named
// cases. A last test pins down how a scaled integer becomes a double, by probing the rounded value
// and its nearest neighbours. The fixture resets the run time before and after each test.
class FloatTest : public ::testing::Test {
protected:
  void SetUp() override { qtrTestReset(); }
  void TearDown() override { qtrTestReset(); }
};

// One case for the oracle: first as (kind, text), second as (kind, text); kinds
// u, s, z (integers), f (single given by its bits), d (double given by its
// bits).
struct FloatCase {
  Operand first, second;
  // The four words the oracle reads, kind and text for each operand, such as "i -5 d
  // c014000000000000". Integers of whatever type are written with kind i.
  std::string line;
};

// Reverses the little-endian bytes, so 0.1f reads "3dcccccd" as the script's big-endian unpack
// needs.
std::string bitsOf(const Operand &o) {
  std::string hex;
  char b[3];
  for (auto it = o.bytes.rbegin(); it != o.bytes.rend(); ++it) {
    std::snprintf(b, sizeof b, "%02x", *it);
    hex += b;
  }
  return hex;
}

// Floats travel as bits so that no decimal text can round them, and the integer argument is
// ignored for them. The scale is not passed on, so integers handed in here must have scale 0.
std::string describe(const Operand &o, const std::string &integer) {
  switch (o.desc.type) {
  case COBT_FLOAT_SHORT:
    return "f " + bitsOf(o);
  case COBT_FLOAT_LONG:
    return "d " + bitsOf(o);
  case COBT_BINARY_UNSIGNED:
    return "i " + integer;
  case COBT_BINARY_SIGNED:
    return "i " + integer;
  default:
    return "i " + integer;
  }
}

std::string runOracle(const std::string &input) {
  // With a NaN on either side the expected answer is "011": not equal, yet both less and greater.
  // Zeros of either sign become the same fraction and compare equal. Fraction cannot take an
  // infinity, so the case lists must stay with finite values and NaN.
  const char *script = R"PY(
import sys, struct
from fractions import Fraction
def value(kind, text):
    if kind == 'i':
        # integers convert to double with one rounding, as the comparisons do
        return float(int(text))
    if kind == 'f':
        return struct.unpack('>f', bytes.fromhex(text))[0]
    return struct.unpack('>d', bytes.fromhex(text))[0]
out = []
for line in sys.stdin:
    k1, t1, k2, t2 = line.split()
    a, b = value(k1, t1), value(k2, t2)
    if a != a or b != b:
        out.append('011')
        continue
    fa, fb = Fraction(a), Fraction(b)
    out.append('%d%d%d' % (fa == fb, fa < fb, fa > fb))
print(' '.join(out))
)PY";
  return runPython(script, input, "float_oracle");
}

TEST_F(FloatTest, AgainstExactFractions) {
  const double twoTo53 = 9007199254740992.0;
  const double twoTo64 = 18446744073709551616.0;
  const float nanF = std::numeric_limits<float>::quiet_NaN();
  const double nanD = std::numeric_limits<double>::quiet_NaN();
  std::vector<FloatCase> cases;
  auto add = [&](Operand a, const std::string &ia, Operand b, const std::string &ib) {
    cases.push_back({a, b, describe(a, ia) + " " + describe(b, ib)});
  };
  auto u = [&](uint64_t v) { return std::make_pair(unsignedBinary(v), std::to_string(v)); };
  auto s = [&](int64_t v) { return std::make_pair(signedBinary(v), std::to_string(v)); };
  auto z = [&](int64_t v) { return std::make_pair(zoned(v), std::to_string(v)); };
  // The text stays empty for floats, since describe() takes their bits instead.
  auto fl = [&](float v) { return std::make_pair(shortFloat(v), std::string()); };
  auto db = [&](double v) { return std::make_pair(longFloat(v), std::string()); };
  using P = std::pair<Operand, std::string>;
  // Several integers need rounding to become doubles: 2^53 + 1 turns into 2^53, 2^64 - 1 into
  // 2^64, and 999999999999999999 into 1e18. Each of these results appears among the second
  // operands, so equality is expected there.
  const std::vector<P> firsts = {s((int64_t{1} << 53) + 1),
                                 u(~uint64_t{0}),
                                 u(uint64_t{1} << 63),
                                 s(-5),
                                 z(-5),
                                 z(0),
                                 db(-0.0),
                                 db(0.1),
                                 fl(0.1f),
                                 fl(nanF),
                                 db(nanD),
                                 u(7),
                                 s(-7),
                                 z(999999999999999999),
                                 db(1e300),
                                 fl(-3.5f),
                                 s(INT64_MIN),
                                 u(12345678901234567ull)};
  const std::vector<P> seconds = {db(twoTo53),
                                  db(twoTo64),
                                  db(-5.0),
                                  db(0.0),
                                  db(-0.0),
                                  fl(0.1f),
                                  db(0.1),
                                  fl(-3.5f),
                                  db(nanD),
                                  fl(nanF),
                                  db(9.223372036854775808e18),
                                  db(-9.223372036854775808e18),
                                  fl(7.0f),
                                  db(1e18),
                                  db(-7.0)};
  // Each first operand meets each second one, 18 * 15 = 270 cases.
  for (const P &a : firsts)
    for (const P &b : seconds)
      add(a.first, a.second, b.first, b.second);
  std::string input;
  for (const FloatCase &c : cases)
    input += c.line + "\n";
  std::istringstream expected(runOracle(input));
  for (const FloatCase &c : cases) {
    std::string want;
    expected >> want;
    // An oracle that failed or stopped early leaves want empty, and the test ends here instead of
    // comparing against nothing.
    ASSERT_EQ(want.size(), 3u);
    const Answers r = compare(c.first, c.second);
    // The same digit order as the script prints: "100" equal, "010" less, "001" greater.
    const std::string got = std::to_string(r.eq) + std::to_string(r.lt) + std::to_string(r.gt);
    EXPECT_EQ(got, want) << c.line;
    EXPECT_EQ(r.rcEq + r.rcLt + r.rcGt, 0) << c.line;
  }
}

TEST_F(FloatTest, NamedCases) {
  struct Named {
    const char *what;
    Operand a, b;
    int32_t eq, lt, gt;
  };
  // The first row is a tie: 2^53 + 1 lies midway between 2^53 and 2^53 + 2 and goes to the even
  // neighbour. Single 0.1 is about 0.1000000015 when widened, hence above the double. The NaN rows
  // expect less and greater together.
  const Named cases[] = {
      {"2^53+1 rounds to 2^53", signedBinary((int64_t{1} << 53) + 1), longFloat(9007199254740992.0),
       1, 0, 0},
      {"2^64-1 rounds to 2^64", unsignedBinary(~uint64_t{0}), longFloat(18446744073709551616.0), 1,
       0, 0},
      {"2^63 is positive", unsignedBinary(uint64_t{1} << 63), longFloat(0), 0, 0, 1},
      {"double 0.1 below single 0.1", longFloat(0.1), shortFloat(0.1f), 0, 1, 0},
      {"zoned -5", zoned(-5), longFloat(-5.0), 1, 0, 0},
      {"+0 and -0", longFloat(0.0), longFloat(-0.0), 1, 0, 0},
      {"NaN first", longFloat(std::nan("")), longFloat(1), 0, 1, 1},
      {"NaN second", zoned(1), shortFloat(std::nanf("")), 0, 1, 1},
  };
  for (const Named &c : cases) {
    SCOPED_TRACE(c.what);
    const Answers r = compare(c.a, c.b);
    EXPECT_EQ(r.eq, c.eq);
    EXPECT_EQ(r.lt, c.lt);
    EXPECT_EQ(r.gt, c.gt);
  }
}

// The floating method's D is N / 10^s rounded once to double: a double that
// python3 rounds from the exact fraction compares equal, its neighbours do not.
TEST_F(FloatTest, DecimalSecondOperandRoundsOnceToDouble) {
  std::mt19937_64 rng(77);
  struct Item {
    uint64_t n;
    int scale;
  };
  std::vector<Item> items;
  std::string input;
  for (int i = 0; i < 400; ++i) {
    // Full 64-bit numbers exceed the 53 bits of a double and force rounding. One in four is
    // shifted right by up to 39 bits to bring in shorter ones.
    uint64_t n = rng();
    if (i % 4 == 1)
      n >>= rng() % 40;
    const int scale = static_cast<int>(rng() % 19);
    items.push_back({n, scale});
    input += std::to_string(n) + " " + std::to_string(scale) + "\n";
  }
  const std::string dir = std::getenv("ORX_TEST_TMPDIR") ? std::getenv("ORX_TEST_TMPDIR") : "/tmp";
  {
    FILE *f = std::fopen((dir + "/round.py").c_str(), "w");
    // The fraction is exact until the final conversion, so there is a single rounding, where
    // float(n) / 10**s could round twice. The hexadecimal form loses nothing on the way back
    // through strtod: n = 25 at scale 1 gives 0x1.4000000000000p+1, which is 2.5.
    std::fputs("import sys\nfrom fractions import Fraction\nfor l in sys.stdin:\n"
               "  n, s = map(int, l.split())\n  print(float(Fraction(n, 10**s)).hex())\n",
               f);
    std::fclose(f);
    f = std::fopen((dir + "/round.in").c_str(), "w");
    std::fputs(input.c_str(), f);
    // Both files are closed, and so flushed, before the shell command below reads them.
    std::fclose(f);
  }
  FILE *p = popen(("/usr/bin/python3 " + dir + "/round.py < " + dir + "/round.in").c_str(), "r");
  ASSERT_NE(p, nullptr);
  char line[128];
  for (const Item &item : items) {
    ASSERT_NE(std::fgets(line, sizeof line, p), nullptr);
    const double d = std::strtod(line, nullptr);
    SCOPED_TRACE(std::to_string(item.n) + " scale " + std::to_string(item.scale));
    const Answers exact = compare(longFloat(d), unsignedBinary(item.n, item.scale));
    EXPECT_EQ(exact.eq, 1);
    // Zero has no neighbour on the side towards zero, so the neighbour checks are left out for it.
    if (d == 0)
      continue;
    // d is positive here, so stepping towards 0 gives the next smaller double and stepping towards
    // 1e300 the next larger. A result off by one unit in the last place would fail one of these
    // checks or the equality above.
    EXPECT_EQ(compare(longFloat(std::nextafter(d, 0.0)), unsignedBinary(item.n, item.scale)).lt, 1);
    EXPECT_EQ(compare(longFloat(std::nextafter(d, 1e300)), unsignedBinary(item.n, item.scale)).gt,
              1);
    // The number must fit int64_t before it can be negated. Rounding is symmetric about zero, so
    // -d must equal the negated operand at the same scale.
    if (item.n <= static_cast<uint64_t>(INT64_MAX)) {
      const auto negative = -static_cast<int64_t>(item.n);
      EXPECT_EQ(compare(longFloat(-d), signedBinary(negative, item.scale)).eq, 1);
    }
  }
  EXPECT_EQ(pclose(p), 0);
}

} // namespace
