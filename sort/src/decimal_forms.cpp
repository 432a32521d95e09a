/*
 * Turns decimal and binary integers into byte strings whose bytewise order is their numeric order.
 * decimalDigits reads a field into a sign and a digit string, the form ComparableDecimal takes,
 * while EncodeFixed works straight from big-endian bytes. In both encodings the sign byte decides
 * first, then the byte count, then the value, so numbers of different lengths need no common
 * width.
 */
#include "decimal_forms.h"

#include "sort_records.h"

#include <vector>

namespace vlqn {

// 123 gives F0 02 12 30 and -123 gives 00 FD ED C0; the complement makes the larger magnitude sort
// lower.
std::string ComparableDecimal(bool negative, const std::string &digits_in) {
  size_t first = digits_in.find_first_not_of('0');
  std::string digits = first == std::string::npos ? std::string() : digits_in.substr(first);
  // Zero has no digits left, so 0 and -0 both become F0 01 00.
  if (digits.empty())
    negative = false;
  // The last digit sits in the high half of the last byte: an even count gets a leading 0.
  std::string padded = digits.size() % 2 == 0 ? "0" + digits : digits;
  padded += '0';
  size_t count = padded.size() / 2;
  uint8_t invert = negative ? 0xFF : 0x00;
  std::string out;
  out += static_cast<char>(negative ? 0x00 : 0xF0);
  out += static_cast<char>(static_cast<uint8_t>(count) ^ invert);
  for (size_t k = 0; k < padded.size(); k += 2) {
    uint8_t high = static_cast<uint8_t>(padded[k] - '0');
    uint8_t low = static_cast<uint8_t>(padded[k + 1] - '0');
    if (negative) {
      high = static_cast<uint8_t>(15 - high);
      // The filler nibble behind the last digit stays 0 under either sign.
      if (k + 2 < padded.size())
        low = static_cast<uint8_t>(15 - low);
    }
    out += static_cast<char>((high << 4) | low);
  }
  return out;
}

std::string EncodeFixed(const uint8_t *p, size_t length, bool is_signed) {
  std::vector<uint8_t> bytes(p, p + length);
  bool negative = is_signed && length > 0 && (bytes[0] & 0x80);
  // Leading sign bytes are dropped, keeping at least one byte.
  uint8_t sign = negative ? 0xFF : 0x00;
  size_t first = 0;
  while (first + 1 < bytes.size() && bytes[first] == sign)
    ++first;
  std::string out;
  out += static_cast<char>(negative ? 0x00 : 0xF0);
  size_t count = bytes.size() - first;
  // Only the count is complemented: two's-complement bytes of equal count already ascend. FF 80
  // (-128) becomes 00 FE 80.
  out += static_cast<char>(negative ? static_cast<uint8_t>(~count) : static_cast<uint8_t>(count));
  for (size_t k = first; k < bytes.size(); ++k)
    out += static_cast<char>(bytes[k]);
  return out;
}

void decimalDigits(int type, const uint8_t *p, size_t length, bool *negative, std::string *digits) {
  digits->clear();
  *negative = false;
  if (length == 0)
    return;
  // A nibble above 9 folds to 0 to 5, so the string holds nothing but decimal digits.
  auto digit = [](uint8_t v) { return static_cast<char>('0' + (v % 10)); };
  switch (type) {
  case kPacked: {
    for (size_t k = 0; k < length; ++k) {
      *digits += digit(static_cast<uint8_t>(p[k] >> 4));
      // The last low nibble is the sign, not a digit: 12 3D reads as 123, negative.
      if (k + 1 < length)
        *digits += digit(p[k] & 0xF);
    }
    uint8_t sign = p[length - 1] & 0xF;
    *negative = sign == 0xB || sign == 0xD;
    return;
  }
  case kZoned: {
    for (size_t k = 0; k < length; ++k)
      *digits += digit(p[k] & 0xF);
    uint8_t zone = static_cast<uint8_t>(p[length - 1] >> 4);
    *negative = zone == 0xD || zone == 0xB || zone == 0x7;
    return;
  }
  case kExtlss:
  case kExttss: {
    const uint8_t *sign = type == kExtlss ? p : p + length - 1;
    *negative = *sign == '-';
    const uint8_t *d = type == kExtlss ? p + 1 : p;
    for (size_t k = 0; k + 1 < length; ++k)
      *digits += digit(d[k] & 0xF);
    return;
  }
  case kExtlns:
  case kExttns: {
    const uint8_t sign = type == kExtlns ? p[0] : p[length - 1];
    *negative = (sign & 0xF0) == 0x70 || (sign & 0xF0) == 0xD0;
    for (size_t k = 0; k < length; ++k)
      *digits += digit(p[k] & 0xF);
    return;
  }
  default:
    return;
  }
}

} // namespace vlqn
