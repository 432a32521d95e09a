// FIXED DECIMAL and FIXED BINARY values as the debuggee stores them, and the
// run time's character form of a packed value: for the tests of both the
// static library and the loaded plug-in.
#pragma once

#include "orxws20.h"

#include <cstdint>
#include <string>
#include <vector>

namespace storedvalues {

using Bytes = std::vector<uint8_t>;

inline size_t binaryWidth(int p) { return p <= 7 ? 1 : p <= 15 ? 2 : 4; }

// FIXED DECIMAL(p): packed digits, the sign nibble last.
inline Bytes packed(long long v, int p) {
  Bytes out(static_cast<size_t>(std::max(p, 1) + 2) / 2, 0);
  unsigned long long m = v < 0 ? -static_cast<unsigned long long>(v) : v;
  out[out.size() - 1] = v < 0 ? 0x0D : 0x0C;
  for (size_t nibble = 1; nibble < out.size() * 2; ++nibble, m /= 10)
    out[out.size() - 1 - nibble / 2] |= static_cast<uint8_t>((m % 10) << (nibble % 2 ? 4 : 0));
  return out;
}

inline std::string unpacked(const uint8_t *bytes, int p) {
  const size_t n = static_cast<size_t>(p + 2) / 2;
  std::string digits;
  for (size_t i = 0; i < n; ++i) {
    digits += static_cast<char>('0' + (bytes[i] >> 4));
    if (i + 1 < n)
      digits += static_cast<char>('0' + (bytes[i] & 15));
  }
  const bool negative = (bytes[n - 1] & 15) == 0x0D || (bytes[n - 1] & 15) == 0x0B;
  const size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos)
    return "0";
  return (negative ? "-" : "") + digits.substr(first);
}

// Signed FIXED BINARY(p), little-endian in 1, 2 or 4 bytes.
inline Bytes binaryBytes(long long v, int p) {
  Bytes out(binaryWidth(p));
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<uint8_t>(static_cast<unsigned long long>(v) >> (8 * i));
  return out;
}

inline std::string binaryValue(const uint8_t *bytes, int p) {
  const size_t n = binaryWidth(p);
  uint32_t u = 0;
  for (size_t i = 0; i < n; ++i)
    u |= uint32_t{bytes[i]} << (8 * i);
  return std::to_string(n == 1   ? int64_t{static_cast<int8_t>(u)}
                        : n == 2 ? int64_t{static_cast<int16_t>(u)}
                                 : int64_t{static_cast<int32_t>(u)});
}

// What ORXPCACA writes for packed bytes of FIXED DECIMAL(p,q).
inline std::string runTimeText(const uint8_t *bytes, int p, int q) {
  PLI_DESCRIPTOR type{};
  type.arith = {1, 0x04, static_cast<uint8_t>(p), static_cast<uint8_t>(q + 128)};
  uint8_t text[2 + 64] = {};
  PLI_DESCRIPTOR target{};
  target.str = {2, PLI_FORM_CHAR_VARYING, 0, 0, 64};
  const PLI_KIND_RECORD kind{10, 0, 0, 0, 0};
  ORXINITX();
  ORXPCACA(bytes, &type, text, &kind, &target);
  return std::string(reinterpret_cast<char *>(text + 2), text[0] | text[1] << 8);
}

} // namespace storedvalues
