// FLOAT formats against an exact reference on Python fractions, 18-digit
// decimal work values against Python decimal, and FIXED DECIMAL round trips.
#include "pli_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace plitest;

namespace {

// Runs the reference script in a child process and returns its output, one element per line with
// the line ends removed. ORX_SOURCE_DIR names the source tree; without it the path is relative to
// the current directory. If no pipe can be opened the result is empty, which the caller has to
// check for.
std::vector<std::string> generate(int seed, int count) {
  const char *root = std::getenv("ORX_SOURCE_DIR");
  std::string cmd = std::string("python3 ") + (root ? root : ".") +
                    "/pliruntime/tests/oracle/float_cases.py --seed " + std::to_string(seed) +
                    " --count " + std::to_string(count);
  std::vector<std::string> lines;
  FILE *p = popen(cmd.c_str(), "r");
  if (p == nullptr)
    return lines;
  char buf[512];
  // A line longer than 511 characters would arrive as several elements, so the reference lines
  // have to stay below that.
  while (std::fgets(buf, sizeof buf, p) != nullptr) {
    std::string line(buf);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
      line.pop_back();
    lines.push_back(line);
  }
  // pclose waits for the script and gives its exit status. A script that dies half way is reported
  // here, although the lines it did print are still returned.
  EXPECT_EQ(pclose(p), 0) << cmd;
  return lines;
}

// The digits are the bit pattern, most significant first, so 3FF0000000000000 becomes 1.0. Copying
// the bits instead of converting a number keeps signed zeros and subnormals exact.
double double_from_bits(const std::string &hexbits) {
  uint64_t bits = std::stoull(hexbits, nullptr, 16);
  double x;
  std::memcpy(&x, &bits, 8);
  return x;
}

// The inverse of double_from_bits. Sixteen padded digits make string equality a comparison of
// bits, which tells -0 from +0.
std::string bits_of(double x) {
  uint64_t bits;
  std::memcpy(&bits, &x, 8);
  char buf[24];
  std::snprintf(buf, sizeof buf, "%016llX", static_cast<unsigned long long>(bits));
  return buf;
}

std::string compact(const uint8_t *p, size_t n) {
  std::string out;
  char buf[4];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(buf, sizeof buf, "%02X", p[i]);
    out += buf;
  }
  return out;
}

TEST(FloatFormats, AgreeWithExactReference) {
  std::vector<std::string> lines = generate(5, 600);
  // Stops the test when the script gave little or nothing; otherwise the loop would pass without
  // comparing anything.
  ASSERT_GT(lines.size(), 1500u);
  PLI_DESCRIPTOR ieee_long = floatDesc(FloatFormat::Long);
  PLI_DESCRIPTOR hex_short = floatDesc(FloatFormat::HexShort);
  PLI_DESCRIPTOR hex_long = floatDesc(FloatFormat::HexLong);
  PLI_DESCRIPTOR hex_ext = floatDesc(FloatFormat::HexExtended);
  int failures = 0, bcd = 0;
  for (const std::string &line : lines) {
    std::istringstream in(line);
    std::string op;
    in >> op;
    // Stays empty while the line agrees with the reference; a D2H line can collect one entry for
    // each of its three formats.
    std::string error;
    if (op == "D2H") {
      std::string bits, s, l, e;
      in >> bits >> s >> l >> e;
      double x = double_from_bits(bits);
      uint8_t out[16];
      // The buffer is shared by the three conversions, so each comparison looks only at the 4, 8
      // or 16 bytes its own format fills.
      ORXPCYFF(&x, &ieee_long, out, &hex_short);
      if (compact(out, 4) != s)
        error = "short " + compact(out, 4);
      ORXPCYFF(&x, &ieee_long, out, &hex_long);
      if (compact(out, 8) != l)
        error += " long " + compact(out, 8);
      ORXPHYFF(&x, &ieee_long, out, &hex_ext);
      if (compact(out, 16) != e)
        error += " extended " + compact(out, 16);
    } else if (op == "H2D") {
      std::string h, bits;
      in >> h >> bits;
      Bytes src = fromHex(h);
      double x = 0;
      ORXPCYFF(src.data(), &hex_long, &x, &ieee_long);
      if (bits_of(x) != bits)
        error = "got " + bits_of(x);
    } else if (op == "BCD") {
      std::string bits, sign, digits;
      int exponent;
      in >> bits >> sign >> digits >> exponent;
      long double x = double_from_bits(bits);
      PLI_BCD_WORK w;
      pliFloatToBcd(&x, &w);
      // One sign character followed by 34 digits. No terminator is counted on, so every string
      // below is built with an explicit length.
      char text[35];
      pliUnpackBcd(&w, text);
      // The work value carries 18 significant digits; the other 16 of the 34 have to be zero.
      std::string got_digits(text + 1, 18);
      bool rest_zero = std::string(text + 19, 16) == std::string(16, '0');
      // The sign is compared only for a nonzero value, so either sign is accepted for zero.
      if (got_digits != digits || !rest_zero || w.exponent != exponent ||
          (x != 0 && std::string(1, text[0]) != sign))
        error = std::string("got ") + text[0] + std::string(text + 1, 34) + " e" +
                std::to_string(w.exponent);
      ++bcd;
    }
    // All failures are counted but only the first 15 are printed.
    if (!error.empty() && ++failures <= 15)
      ADD_FAILURE() << line << "\n  " << error;
  }
  EXPECT_EQ(failures, 0);
  // Makes sure that the reference really produced BCD lines and that this branch was taken.
  EXPECT_GT(bcd, 500);
}

TEST(FloatFormats, WorkValueExamples) {
  long double third = 1.0L / 3;
  PLI_BCD_WORK w;
  pliFloatToBcd(&third, &w);
  char text[35];
  pliUnpackBcd(&w, text);
  // The 34 digits form an integer scaled by the exponent: 333333333333333333 followed by 16 zeros,
  // times 10 to the -34, is 0.333...; one is 10 to the 33 times 10 to the -33.
  EXPECT_EQ(std::string(text, 35), "+333333333333333333" + std::string(16, '0'));
  EXPECT_EQ(w.exponent, -34);
  long double one = 1;
  pliFloatToBcd(&one, &w);
  pliUnpackBcd(&w, text);
  EXPECT_EQ(std::string(text, 35), "+100000000000000000" + std::string(16, '0'));
  EXPECT_EQ(w.exponent, -33);
  // Powers outside the range do not become infinity: 5000 gives the largest finite long double and
  // -5000 gives zero.
  EXPECT_EQ(pliPowerOfTen(5000), 1.18973149535723176502e4932L);
  EXPECT_EQ(pliPowerOfTen(-5000), 0.0L);
  EXPECT_EQ(pliPowerOfTen(3), 1000.0L);
  EXPECT_EQ(pliPowerOfTen(-2), 0.01L);
  EXPECT_EQ(pliPowerOfTen(300), 1e300L);
  long double back;
  // w still holds the work value of one, and the way back has to be exact.
  pliBcdToFloat(&w, &back);
  EXPECT_EQ(back, 1.0L);
}

TEST(FloatFormats, ExponentOfEachFormat) {
  // The exponent belongs to a fraction from 0.5 up to but not including 1: 1.0 is 0.5 * 2^1 and
  // 0.25 is 0.5 * 2^-1. Zero gives 0, and a subnormal counts from its real leading bit, so 2^-1074
  // gives -1073.
  EXPECT_EQ(ORXPMDEX(1.0), 1);
  EXPECT_EQ(ORXPMDEX(0.75), 0);
  EXPECT_EQ(ORXPMDEX(0.25), -1);
  EXPECT_EQ(ORXPMDEX(0.0), 0);
  EXPECT_EQ(ORXPMDEX(0x1p-1074), -1073);
  EXPECT_EQ(ORXPMSEX(-8.0f), 4);
  // Infinity is not special: its exponent field 32767 less 16382 is 16385, just as the field 16383
  // of 1.0 gives 1.
  EXPECT_EQ(ORXPMQEX(__builtin_infl()), 16385);
}

TEST(FloatFormats, DecimalThroughLongAndBack) {
  std::mt19937 rng(77);
  int failures = 0;
  for (int i = 0; i < 20000; ++i) {
    // Up to 15 decimal digits survive the way through a 53-bit fraction and back, so the packed
    // bytes can be compared for equality.
    int p = std::uniform_int_distribution<int>(1, 15)(rng);
    int q = std::uniform_int_distribution<int>(-3, p)(rng);
    int n = std::uniform_int_distribution<int>(1, p)(rng);
    std::string digits;
    for (int k = 0; k < n; ++k)
      digits += static_cast<char>('0' + std::uniform_int_distribution<int>(0, 9)(rng));
    Bytes src = pack(digits, p, 0, std::uniform_int_distribution<int>(0, 1)(rng) ? 0xD : 0xC);
    PLI_DESCRIPTOR dd = fixedDec(p, q), fd = floatDesc(FloatFormat::Long);
    double x;
    ORXPCEDF(src.data(), &dd, &x, &fd);
    // The filler 0xEE shows up as a difference if the conversion leaves a byte unwritten.
    Bytes back(src.size(), 0xEE);
    ORXPHHFD(&x, &fd, back.data(), &dd);
    bool zero = digits.find_first_not_of('0') == std::string::npos;
    // A zero may come back with another sign than the source had, so the source's sign nibble is
    // put in and only the digits are compared.
    if (zero)
      back.back() = static_cast<uint8_t>((back.back() & 0xF0) | (src.back() & 0x0F));
    if (back != src && ++failures <= 10)
      ADD_FAILURE() << "FIXED DEC(" << p << "," << q << ") " << hex(src) << " -> " << x << " -> "
                    << hex(back);
  }
  EXPECT_EQ(failures, 0);
}

} // namespace
