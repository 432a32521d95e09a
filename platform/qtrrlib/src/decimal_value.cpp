/*
 * Turns packed and zoned decimal fields into signed 128-bit integers and back, so that arithmetic
 * can be done on plain values. The readers collect digits in a 64-bit part and fold it into the
 * 128-bit value only now and then, which keeps wide multiplications few. The writers split the
 * magnitude into 36 digits and store the low-order ones, dropping whatever does not fit. Neither
 * side checks its digit count; clampDigits is there to bound one. Half-bytes above 9 are read
 * modulo 10.
 */
#include "decimal_value.hpp"

#include <array>
#include <cstring>

namespace qtr {

namespace {

// 10 to the 38th is the largest power of ten a signed 128-bit integer can hold.
constexpr int kMaxPower = 38;
constexpr uint64_t kTenTo18 = 1000000000000000000ull;

constexpr std::array<Int128, kMaxPower + 1> kPowers = [] {
  std::array<Int128, kMaxPower + 1> p{};
  p[0] = 1;
  for (int i = 1; i <= kMaxPower; ++i)
    p[static_cast<size_t>(i)] = p[static_cast<size_t>(i) - 1] * 10;
  return p;
}();

// The low 36 decimal digits of a magnitude, most significant first; 128-bit
// division only when the value does not fit 64 bits.
struct Digits36 {
  std::array<uint8_t, 36> d{};
  explicit Digits36(Int128 magnitude) {
    uint64_t low = 0;
    uint64_t high = 0;
    // Each half holds 18 digits, which fits 64 bits, so the digit loop never divides a 128-bit
    // number.
    if (magnitude >> 64 == 0) {
      const auto m = static_cast<uint64_t>(magnitude);
      low = m % kTenTo18;
      high = m / kTenTo18;
    } else {
      low = static_cast<uint64_t>(magnitude % kTenTo18);
      high = static_cast<uint64_t>(magnitude / kTenTo18 % kTenTo18);
    }
    put(low, 35);
    // The array starts as zeros, so an empty upper half needs no work.
    if (high != 0)
      put(high, 17);
  }
  // Eighteen digits ending at LAST, two at a time.
  void put(uint64_t part, int last) {
    // For part 1234 and last 35, the first step stores 4 at 35 and 3 at 34, the next 2 at 33 and 1
    // at 32; the remaining steps store zeros.
    for (int i = last; i > last - 18; i -= 2, part /= 100) {
      const auto pair = static_cast<uint8_t>(part % 100);
      d[static_cast<size_t>(i)] = static_cast<uint8_t>(pair % 10);
      d[static_cast<size_t>(i - 1)] = static_cast<uint8_t>(pair / 10);
    }
  }
  // Digit K from the right, 0-based.
  uint8_t fromRight(int k) const { return d[static_cast<size_t>(35 - k)]; }
};

// A byte of two packed digits as their value; half-bytes above 9 count
// modulo 10.
constexpr std::array<uint8_t, 256> kPairValue = [] {
  std::array<uint8_t, 256> t{};
  for (int b = 0; b < 256; ++b) {
    const int hi = b >> 4;
    const int lo = b & 0x0F;
    t[static_cast<size_t>(b)] = static_cast<uint8_t>((hi % 10) * 10 + lo % 10);
  }
  return t;
}();

Int128 magnitudeOf(Int128 value) { return value < 0 ? -value : value; }

} // namespace

int clampDigits(int32_t digits) {
  if (digits < 0)
    return 0;
  return digits > kMaxDigits ? kMaxDigits : digits;
}

Int128 powerOfTen(int exponent) {
  // Exponents outside the table are clamped: below 0 gives 1, above 38 gives 10 to the 38th.
  if (exponent < 0)
    return 1;
  return kPowers[static_cast<size_t>(exponent > kMaxPower ? kMaxPower : exponent)];
}

Int128 readPacked(const void *source, int digits) {
  const auto *p = static_cast<const uint8_t *>(source);
  const int bytes = digits / 2 + 1;
  Int128 value = 0;
  uint64_t part = 0;
  int inPart = 0;
  int byte = 0;
  // Four digits take three bytes: in 01 23 4C this step takes the 1, the loop adds 23 and the last
  // byte gives 4, making 1234.
  if (digits % 2 == 0 && digits > 0) { // the first byte holds a pad half-byte and one digit
    part = (p[0] & 0x0F) % 10;
    inPart = 1;
    byte = 1;
  }
  for (; byte < bytes - 1; ++byte) {
    part = part * 100 + kPairValue[p[byte]];
    inPart += 2;
    // The part holds at most 17 digits here, well within 64 bits.
    if (inPart >= 16) {
      value = value * powerOfTen(inPart) + part;
      part = 0;
      inPart = 0;
    }
  }
  if (digits > 0) {
    part = part * 10 + (p[bytes - 1] >> 4) % 10;
    ++inPart;
  }
  value = value * powerOfTen(inPart) + part;
  // 0xD and 0xB mean minus and any other half-byte plus, so 12 3D reads as -123.
  const int sign = p[bytes - 1] & 0x0F;
  return (sign == 0x0D || sign == 0x0B) ? -value : value;
}

void writePacked(void *target, int digits, Int128 value) {
  auto *p = static_cast<uint8_t *>(target);
  const int bytes = digits / 2 + 1;
  const Digits36 d(magnitudeOf(value));
  bool nonZero = false;
  // Digit k (from the right, 0-based) goes to half-byte 2 * bytes - 2 - k.
  for (int byte = 0; byte < bytes - 1; ++byte) {
    // With 4 digits in 3 bytes, kHigh starts at 4, which is beyond the field, so the high
    // half-byte is a zero pad and digit 3 goes in the low one.
    const int kHigh = 2 * bytes - 2 - 2 * byte;
    const uint8_t high = kHigh < digits ? d.fromRight(kHigh) : 0;
    const uint8_t low = d.fromRight(kHigh - 1);
    nonZero = nonZero || high != 0 || low != 0;
    p[byte] = static_cast<uint8_t>(high << 4 | low);
  }
  const uint8_t last = digits > 0 ? d.fromRight(0) : 0;
  nonZero = nonZero || last != 0;
  // Minus is written only if a stored digit is non-zero: -1000 in 3 digits keeps 000 and gets the
  // plus sign.
  p[bytes - 1] = static_cast<uint8_t>(last << 4 | ((value < 0 && nonZero) ? 0x0D : 0x0C));
}

Int128 readZoned(const void *source, int digits) {
  const auto *p = static_cast<const uint8_t *>(source);
  auto digit = [](uint8_t b) { return static_cast<uint64_t>((b & 0x0F) % 10); };
  Int128 value = 0;
  uint64_t part = 0;
  int inPart = 0;
  int i = 0;
  for (; i + 1 < digits; i += 2) {
    part = part * 100 + digit(p[i]) * 10 + digit(p[i + 1]);
    inPart += 2;
    if (inPart >= 16) {
      value = value * powerOfTen(inPart) + part;
      part = 0;
      inPart = 0;
    }
  }
  // An odd count leaves one digit after the pairs.
  if (i < digits) {
    part = part * 10 + digit(p[i]);
    ++inPart;
  }
  value = value * powerOfTen(inPart) + part;
  // Only the last byte's zone carries the sign: 31 32 73 reads as -123.
  if (digits > 0 && (p[digits - 1] >> 4) == 0x7)
    return -value;
  return value;
}

void writeZoned(void *target, int digits, Int128 value) {
  auto *p = static_cast<uint8_t *>(target);
  const Digits36 d(magnitudeOf(value));
  bool nonZero = false;
  for (int i = digits - 1; i >= 0; --i) {
    const uint8_t digit = d.fromRight(digits - 1 - i);
    nonZero = nonZero || digit != 0;
    p[i] = static_cast<uint8_t>(0x30 | digit);
  }
  // The sign goes in after the loop, once it is known whether a stored digit is non-zero; -1000 in
  // 3 digits therefore stays 30 30 30.
  if (digits > 0 && value < 0 && nonZero)
    p[digits - 1] = static_cast<uint8_t>(0x70 | (p[digits - 1] & 0x0F));
}

} // namespace qtr
