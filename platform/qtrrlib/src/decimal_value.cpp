#include "decimal_value.hpp"

#include <cstring>

namespace qtr {

int clampDigits(int32_t digits) {
  if (digits < 0)
    return 0;
  return digits > kMaxDigits ? kMaxDigits : digits;
}

Int128 powerOfTen(int exponent) {
  Int128 p = 1;
  for (int i = 0; i < exponent; ++i)
    p *= 10;
  return p;
}

namespace {

Int128 lowDigits(Int128 magnitude, int digits) { return magnitude % powerOfTen(digits); }

} // namespace

Int128 readPacked(const void *source, int digits) {
  const auto *p = static_cast<const uint8_t *>(source);
  const int bytes = digits / 2 + 1;
  const int signNibble = 2 * bytes - 1;
  Int128 value = 0;
  for (int i = signNibble - digits; i < signNibble; ++i) {
    const int nibble = (i % 2 == 0) ? p[i / 2] >> 4 : p[i / 2] & 0x0F;
    value = value * 10 + nibble % 10;
  }
  const int sign = p[bytes - 1] & 0x0F;
  return (sign == 0x0D || sign == 0x0B) ? -value : value;
}

void writePacked(void *target, int digits, Int128 value) {
  auto *p = static_cast<uint8_t *>(target);
  const int bytes = digits / 2 + 1;
  const bool negative = value < 0;
  Int128 magnitude = lowDigits(negative ? -value : value, digits);
  std::memset(p, 0, static_cast<size_t>(bytes));
  p[bytes - 1] = (negative && magnitude != 0) ? 0x0D : 0x0C;
  for (int i = 2 * bytes - 2; i >= 2 * bytes - 1 - digits; --i) {
    const auto digit = static_cast<uint8_t>(magnitude % 10);
    magnitude /= 10;
    if (i % 2 == 0)
      p[i / 2] |= static_cast<uint8_t>(digit << 4);
    else
      p[i / 2] |= digit;
  }
}

Int128 readZoned(const void *source, int digits) {
  const auto *p = static_cast<const uint8_t *>(source);
  Int128 value = 0;
  for (int i = 0; i < digits; ++i)
    value = value * 10 + (p[i] & 0x0F) % 10;
  if (digits > 0 && (p[digits - 1] >> 4) == 0x7)
    return -value;
  return value;
}

void writeZoned(void *target, int digits, Int128 value) {
  auto *p = static_cast<uint8_t *>(target);
  const bool negative = value < 0;
  const Int128 low = lowDigits(negative ? -value : value, digits);
  Int128 magnitude = low;
  for (int i = digits - 1; i >= 0; --i) {
    p[i] = static_cast<uint8_t>(0x30 | static_cast<int>(magnitude % 10));
    magnitude /= 10;
  }
  if (digits > 0 && negative && low != 0)
    p[digits - 1] = static_cast<uint8_t>(0x70 | (p[digits - 1] & 0x0F));
}

} // namespace qtr
