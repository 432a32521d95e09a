// Host hexadecimal floating point: sign bit, excess-64 exponent of 16,
// fraction.
#include "qtrrlib.h"
#include "runtime_state.hpp"

#include <cmath>

namespace {

// X divided by 2^N, rounded to nearest, ties to even.
uint64_t roundedShift(uint64_t x, int n) {
  if (n <= 0)
    return x;
  if (n >= 64)
    return 0;
  const uint64_t q = x >> n;
  const uint64_t rem = x & ((uint64_t{1} << n) - 1);
  const uint64_t half = uint64_t{1} << (n - 1);
  return (rem > half || (rem == half && (q & 1))) ? q + 1 : q;
}

// FRACTION_BITS is 24 (short form) or 56 (long form).
uint64_t toHex(double value, int fractionBits) {
  const uint64_t sign = std::signbit(value) ? uint64_t{1} << (fractionBits + 7) : 0;
  const uint64_t maxFraction = (uint64_t{1} << fractionBits) - 1;
  const uint64_t largest = sign | (uint64_t{127} << fractionBits) | maxFraction;
  if (std::isnan(value) || std::isinf(value))
    return largest;
  if (value == 0)
    return sign;
  int e = 0;
  const double m = std::frexp(std::fabs(value), &e); // |value| = m * 2^e, m in [0.5, 1)
  int hexExponent = e >= 0 ? (e + 3) / 4 : -((-e) / 4);
  const int k = 4 * hexExponent - e; // 0..3
  // m * 2^53 is an integer; the fraction is m * 2^(fractionBits - k).
  const auto mantissa = static_cast<uint64_t>(std::ldexp(m, 53));
  const int shift = 53 - (fractionBits - k);
  uint64_t fraction = shift >= 0 ? roundedShift(mantissa, shift) : mantissa << -shift;
  if (fraction > maxFraction) {
    fraction >>= 4;
    ++hexExponent;
  }
  int biased = hexExponent + 64;
  if (biased > 127)
    return largest;
  if (biased < 0) {
    fraction = roundedShift(fraction, 4 * -biased);
    biased = 0;
    if (fraction > maxFraction) { // rounded up into the smallest normal value
      fraction >>= 4;
      biased = 1;
    }
  }
  return sign | (static_cast<uint64_t>(biased) << fractionBits) | fraction;
}

double fromHex(uint64_t host, int fractionBits) {
  const bool negative = (host >> (fractionBits + 7)) & 1;
  const int exponent = static_cast<int>((host >> fractionBits) & 0x7F) - 64;
  const uint64_t fraction = host & ((uint64_t{1} << fractionBits) - 1);
  // The conversion of the fraction rounds once (to nearest even); the scaling
  // is exact.
  const double v = std::ldexp(static_cast<double>(fraction), 4 * exponent - fractionBits);
  return negative ? -v : v;
}

} // namespace

extern "C" {

double _qtrcConvHex4toIEEE(uint32_t host) {
  QTR_ENTER("_qtrcConvHex4toIEEE");
  return fromHex(host, 24);
}

double _qtrcConvHex8toIEEE(const uint64_t *host) {
  QTR_ENTER("_qtrcConvHex8toIEEE");
  return fromHex(*host, 56);
}

uint32_t _qtrcConvIEEE4toHex(float value) {
  QTR_ENTER("_qtrcConvIEEE4toHex");
  return static_cast<uint32_t>(toHex(value, 24));
}

void _qtrcConvIEEE8toHex(double value, uint64_t *target) {
  QTR_ENTER("_qtrcConvIEEE8toHex");
  *target = toHex(value, 56);
}

} // extern "C"
