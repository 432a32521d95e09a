// Hexadecimal floating point against a python3 fractions reference.
#include "qtrrlib.h"
#include "tool_runner.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The top byte holds the sign bit and a power of 16 biased by 64; the rest is a fraction.
// 0x41100000 is 16^1 * 1/16 = 1.0, and 0x41180000 is 16 * 0x18/0x100 = 1.5.
TEST(HexFloat, NamedValues) {
  EXPECT_EQ(_qtrcConvHex4toIEEE(0x41100000u), 1.0);
  EXPECT_EQ(_qtrcConvHex4toIEEE(0x41180000u), 1.5);
  EXPECT_EQ(_qtrcConvHex4toIEEE(0xC1100000u), -1.0);
  // The first fraction digit is 1, so three leading bits are zero and 53 significant bits remain.
  // These are exactly the bits of the double 0.1, so the comparison can be exact.
  const uint64_t tenth = 0x401999999999999Aull;
  EXPECT_EQ(_qtrcConvHex8toIEEE(&tenth), 0.1);
  EXPECT_EQ(_qtrcConvIEEE4toHex(1.5f), 0x41180000u);
  uint64_t h = 0;
  _qtrcConvIEEE8toHex(-1.0, &h);
  EXPECT_EQ(h, 0xC110000000000000ull);
  _qtrcConvIEEE8toHex(0.0, &h);
  EXPECT_EQ(h, 0u);
}

// The reference: hex to the nearest double (ties to even) and IEEE to the
// nearest hex fraction, both computed exactly with fractions.
const char *kReference = R"PY(
import sys, struct
from fractions import Fraction
def nearest_double(q):
    if q == 0: return 0.0
    return float(q)  # Fraction -> float rounds correctly
def hex_to_value(bits, width):
    fb = 24 if width == 4 else 56
    sign = -1 if bits >> (fb + 7) & 1 else 1
    e = (bits >> fb) & 0x7f
    f = bits & ((1 << fb) - 1)
    return sign * Fraction(f, 1 << fb) * Fraction(16) ** (e - 64)
def to_hex(x, width):
    fb = 24 if width == 4 else 56
    sign = 1 if (x < 0 or (x == 0 and str(x).startswith('-'))) else 0
    q = abs(Fraction(x))
    if q == 0: return sign << (fb + 7)
    e = 0
    while q >= 1: q /= 16; e += 1
    while q < Fraction(1, 16): q *= 16; e -= 1
    scaled = q * (1 << fb)
    f = scaled.numerator // scaled.denominator
    rem = scaled - f
    if rem > Fraction(1, 2) or (rem == Fraction(1, 2) and f & 1): f += 1
    if f == 1 << fb: f >>= 4; e += 1
    return (sign << (fb + 7)) | ((e + 64) << fb) | f
out = []
for line in sys.stdin:
    kind, text = line.split()
    if kind == 'h4': out.append(repr(nearest_double(hex_to_value(int(text, 16), 4))))
    elif kind == 'h8': out.append(repr(nearest_double(hex_to_value(int(text, 16), 8))))
    elif kind == 'f4': out.append('%x' % to_hex(struct.unpack('>f', bytes.fromhex(text))[0], 4))
    else: out.append('%x' % to_hex(struct.unpack('>d', bytes.fromhex(text))[0], 8))
print('\n'.join(out))
)PY";

// All values go to the reference in one run, one "kind bits" line each, and its answers come back
// in the same order. h4 and h8 are hex patterns to be read as doubles; f4 and f8 are IEEE patterns
// to be turned into hex.
TEST(HexFloat, RandomValuesAgainstFractions) {
  std::mt19937_64 rng(99);
  std::ostringstream in;
  // The kind is both the first word of the script's input line and the switch for the check below.
  // Four-byte patterns sit in the low 32 bits.
  struct Item {
    std::string kind;
    uint64_t bits;
  };
  std::vector<Item> items;
  for (int i = 0; i < 300; ++i) {
    uint32_t h4 = static_cast<uint32_t>(rng());
    // Every third pattern gets 1 as its leading fraction digit, so 0xC1ABCDEF becomes 0xC11BCDEF.
    // The others stay as drawn and may begin with zero digits, which covers fractions that are not
    // normalised.
    if (i % 3 == 0)
      h4 = (h4 & 0xFF000000u) | 0x00100000u | (h4 & 0x000FFFFFu); // normalised
    items.push_back({"h4", h4});
    uint64_t h8 = rng();
    items.push_back({"h8", h8});
    float f = 0;
    uint32_t fb = static_cast<uint32_t>(rng());
    std::memcpy(&f, &fb, 4);
    // Infinities and NaNs are left out because Python's Fraction cannot hold them. Every finite
    // float fits, since the hex range reaches 16^63 = 2^252 and a float stays below 2^128.
    if (std::isfinite(f))
      items.push_back({"f4", fb});
    // Doubles within the hex range (about 16^-65 to 16^63).
    const double d = std::ldexp(static_cast<double>(rng() >> 11) / 9007199254740992.0,
                                static_cast<int>(rng() % 480) - 250) *
                     ((rng() & 1) ? -1 : 1);
    // The factor below 1 is scaled by 2^-250 to 2^229, so no drawn double comes near the upper
    // limit of 2^252. Saturation has its own test.
    uint64_t db = 0;
    std::memcpy(&db, &d, 8);
    items.push_back({"f8", db});
  }
  for (const Item &it : items) {
    char b[20];
    // The zero padding matters: bytes.fromhex needs two digits for each byte, and struct.unpack
    // accepts exactly 4 or 8 bytes. The pattern 0x1 must be sent as 00000001.
    if (it.kind == "h4" || it.kind == "f4")
      std::snprintf(b, sizeof b, "%08llx", static_cast<unsigned long long>(it.bits));
    else
      std::snprintf(b, sizeof b, "%016llx", static_cast<unsigned long long>(it.bits));
    in << it.kind << " " << b << "\n";
  }
  {
    std::ofstream f(qtrtest::tempDir() + "/hexref.py");
    f << kReference;
  }
  std::istringstream out(qtrtest::runTool("/usr/bin/python3 " + qtrtest::tempDir() + "/hexref.py",
                                          in.str(), "hexfloat"));
  // One answer is read per item, so this loop must walk the items in the order in which they were
  // written.
  for (const Item &it : items) {
    std::string want;
    out >> want;
    SCOPED_TRACE(it.kind + " " + std::to_string(it.bits));
    if (it.kind == "h4") {
      // Python's repr gives a decimal text that reads back as the same double, so std::stod loses
      // nothing and equality is a fair test.
      EXPECT_EQ(_qtrcConvHex4toIEEE(static_cast<uint32_t>(it.bits)), std::stod(want));
    } else if (it.kind == "h8") {
      EXPECT_EQ(_qtrcConvHex8toIEEE(&it.bits), std::stod(want));
    } else if (it.kind == "f4") {
      float f = 0;
      const auto bits = static_cast<uint32_t>(it.bits);
      std::memcpy(&f, &bits, 4);
      // The reference prints the pattern in hex without leading zeros, hence base 16 here.
      EXPECT_EQ(_qtrcConvIEEE4toHex(f), std::stoull(want, nullptr, 16));
    } else {
      double d = 0;
      std::memcpy(&d, &it.bits, 8);
      uint64_t h = 0;
      _qtrcConvIEEE8toHex(d, &h);
      EXPECT_EQ(h, std::stoull(want, nullptr, 16));
    }
  }
}

// The largest magnitude is just under 16^63, about 7.2e75, so 1e300 and infinity become all ones
// below the sign bit. 1e-300 lies under the smallest normalised value, 16^-65 or about 5.4e-79,
// and becomes zero.
TEST(HexFloat, OutOfRangeSaturatesAndNaNIsDefined) {
  uint64_t h = 0;
  _qtrcConvIEEE8toHex(1e300, &h);
  EXPECT_EQ(h, 0x7FFFFFFFFFFFFFFFull);
  _qtrcConvIEEE8toHex(-INFINITY, &h);
  EXPECT_EQ(h, 0xFFFFFFFFFFFFFFFFull);
  _qtrcConvIEEE8toHex(1e-300, &h);
  // The mask drops the sign bit, so a zero of either sign passes. The NaN check below leaves the
  // sign open in the same way.
  EXPECT_EQ(h & 0x7FFFFFFFFFFFFFFFull, 0u);
  _qtrcConvIEEE8toHex(NAN, &h);
  EXPECT_EQ(h & 0x7FFFFFFFFFFFFFFFull, 0x7FFFFFFFFFFFFFFFull);
}

} // namespace
