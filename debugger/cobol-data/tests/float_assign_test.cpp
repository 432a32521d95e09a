// Floating-point sources into every decimal and binary target, native and
// host, against python3 computing the scaled integer in double arithmetic.
#include "host_operands.hpp"
#include "python_oracle.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace cobtest;

namespace {

using Bytes = std::vector<unsigned char>;

// Assigns floating-point values to zoned, packed and binary targets at scales 0 to 18 and compares
// the stored bytes with those built from an integer computed by this script. Each source is sent
// to python3 as its bit pattern, once for each scale, and the answers come back in the same order.
// The test then walks sources and scales in that order again, so the two nested loops must stay
// alike. Both sides work in double arithmetic, so rounding effects of the multiplication are part
// of the expected answer.
const char *kScript = R"PY(
import sys, struct
out = []
for line in sys.stdin:
    kind, text, s = line.split()
    x = struct.unpack('>f' if kind == 'f' else '>d', bytes.fromhex(text))[0]
    v = x * float(10 ** int(s)) if int(s) else x
    v = v - 0.5 if v < 0 else v + 0.5
    if v != v or v in (float('inf'), float('-inf')) or not (-2**63 <= int(v) < 2**63):
        n = -2**63
    else:
        n = int(v)
    out.append(str(n))
print('\n'.join(out))
)PY";

// Walks from the last byte to the first, because the operand is little-endian in memory and the
// script unpacks big-endian: 1.5f gives "3fc00000".
std::string hexOf(const void *data, size_t size) {
  std::string s;
  char b[3];
  const auto *p = static_cast<const unsigned char *>(data);
  for (size_t i = size; i-- > 0;) { // most significant first
    std::snprintf(b, sizeof b, "%02x", p[i]);
    s += b;
  }
  return s;
}

// The script rounds halves away from zero by adding or subtracting 0.5 and truncating: 2.5 at
// scale 0 gives 3 and -2.5 gives -3. NaN, infinities and results outside the signed 64-bit range
// all come back as -2^63, which strtoll still reads exactly.
std::vector<int64_t> oracle(const std::string &input) {
  std::istringstream lines(runPython(kScript, input, "float_assign"));
  std::vector<int64_t> values;
  for (std::string line; std::getline(lines, line);)
    values.push_back(std::strtoll(line.c_str(), nullptr, 10));
  return values;
}

Bytes assign_le64(uint64_t v) {
  Bytes b(8);
  std::memcpy(b.data(), &v, 8);
  return b;
}

// Host binary fields are big-endian, hence the reversal.
Bytes assign_be64(uint64_t v) {
  Bytes b = assign_le64(v);
  return Bytes(b.rbegin(), b.rend());
}

// The 18 low digits with the value's sign.
__int128 low18(int64_t n) {
  const __int128 m = n;
  // The remainder keeps the sign of the dividend, so -2^63 becomes -223372036854775808.
  return m % static_cast<__int128>(1000000000000000000ll);
}

Bytes float_assign(const Operand &source, uint16_t code, size_t size) {
  // The 0xEE fill shows up as a mismatch wherever the assignment leaves a byte unwritten.
  Bytes target(size, 0xEE);
  CobItemDesc desc{code, 1, static_cast<int32_t>(size)};
  EXPECT_EQ(QTRGCOBA(&source.desc, source.bytes.data(), &desc, target.data()), 0);
  return target;
}

TEST(FloatAssign, EveryDecimalAndBinaryTargetAgreesWithPython) {
  std::mt19937_64 rng(8063);
  std::vector<Operand> sources;
  // Halves of both signs test the rounding direction, and 1e19 and 9.3e18 lie above 2^63.
  // 0.49999999999999994 gives 1 at scale 0, because adding 0.5 already rounds up to 1.0 in double.
  const double specials[] = {0.0,
                             -0.0,
                             0.5,
                             -0.5,
                             2.5,
                             -2.5,
                             1e19,
                             -1e19,
                             9.3e18,
                             1e300,
                             std::numeric_limits<double>::quiet_NaN(),
                             INFINITY,
                             -INFINITY,
                             0.49999999999999994,
                             1.005,
                             0.125,
                             -0.125};
  for (double d : specials) {
    sources.push_back(longFloat(d));
    sources.push_back(shortFloat(static_cast<float>(d)));
  }
  for (int i = 0; i < 1200; ++i) {
    const int exponent = static_cast<int>(rng() % 40) - 20;
    // The 53 random bits scaled by 2^-53 give a fraction in [0, 1) without rounding; the power of
    // ten then spreads it over 10^-20 to 10^19.
    double d = std::ldexp(static_cast<double>(rng() >> 11), -53) * std::pow(10.0, exponent);
    if (i % 4 == 1) // halves at some scale
      d = (static_cast<double>(rng() % 2000000) + 0.5) /
          std::pow(10.0, static_cast<double>(rng() % 6));
    if (rng() & 1)
      d = -d;
    // The halves built above have odd i, so they go in as singles and may be rounded once more by
    // the cast.
    if (i % 2)
      sources.push_back(shortFloat(static_cast<float>(d)));
    else
      sources.push_back(longFloat(d));
  }
  std::ostringstream input;
  for (const Operand &o : sources)
    for (int s = 0; s <= 18; ++s)
      input << (o.desc.type == COBT_FLOAT_SHORT ? "f " : "d ")
            << hexOf(o.bytes.data(), o.bytes.size()) << " " << s << "\n";
  const std::vector<int64_t> expected = oracle(input.str());
  // Guards the indexing by k below: nineteen answers for each source.
  ASSERT_EQ(expected.size(), sources.size() * 19);
  qtrTestReset();
  size_t k = 0;
  int failures = 0;
  for (const Operand &o : sources) {
    // After 20 failures no further scale runs. k stops advancing then, which does no harm because
    // the remaining sources skip this loop too.
    for (int s = 0; s <= 18 && failures < 20; ++s, ++k) {
      const int64_t n = expected[k];
      // Unsigned targets receive the magnitude: n = -3 is stored as 3, and n = -2^63 as 2^63,
      // which still fits 64 bits.
      const uint64_t magnitude = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
      const auto u = static_cast<uint16_t>(s);
      // The scale is added to the base code of each type. Decimal fields keep the low 18 digits of
      // n, while binary fields hold the full 64-bit value.
      const struct {
        uint16_t code;
        Bytes bytes;
      } targets[] = {
          {static_cast<uint16_t>(COBT_ZONED + u), zoned(low18(n)).bytes},
          {static_cast<uint16_t>(COBT_PACKED + u), packed(low18(n)).bytes},
          {static_cast<uint16_t>(COBT_BINARY_SIGNED + u), assign_le64(static_cast<uint64_t>(n))},
          {static_cast<uint16_t>(COBT_BINARY_UNSIGNED + u), assign_le64(magnitude)},
          {static_cast<uint16_t>(COBT_HOST + COBT_ZONED + u), hostZoned(low18(n)).bytes},
          {static_cast<uint16_t>(COBT_HOST + COBT_BINARY_SIGNED + u),
           assign_be64(static_cast<uint64_t>(n))},
          {static_cast<uint16_t>(COBT_HOST + COBT_BINARY_UNSIGNED + u), assign_be64(magnitude)},
      };
      for (const auto &t : targets) {
        const Bytes got = float_assign(o, t.code, t.bytes.size());
        if (got != t.bytes) {
          ++failures;
          ADD_FAILURE() << "source " << hexOf(o.bytes.data(), o.bytes.size()) << " into " << t.code
                        << ", n = " << n;
        }
      }
    }
  }
  EXPECT_EQ(failures, 0);
}

} // namespace
