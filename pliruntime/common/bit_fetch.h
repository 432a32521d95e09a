// Operands of the string built-ins: bit strings at any bit offset, and
// strings passed with a varying flag.
#pragma once

#include <cstdint>
#include <cstring>

namespace pli {

// The eight bits from bit position bit (counted from the most significant bit
// of data[0]); only the first `remaining` of them (0 to 8) are kept, the rest
// read as zero.
inline uint8_t fetch8(const uint8_t *data, int64_t bit, int64_t remaining) {
  if (remaining <= 0)
    return 0;
  const uint8_t *p = data + (bit >> 3);
  int shift = static_cast<int>(bit & 7);
  unsigned v = static_cast<unsigned>(p[0]) << shift;
  if (shift != 0 && remaining > 8 - shift)
    v |= p[1] >> (8 - shift);
  v &= 0xFF;
  if (remaining < 8)
    v &= 0xFFu << (8 - remaining);
  return static_cast<uint8_t>(v);
}

inline bool bit_at(const uint8_t *data, int64_t bit) {
  return (data[bit >> 3] >> (7 - (bit & 7))) & 1;
}

// Data of a string passed with a varying flag: a flag above zero means a
// 16-bit native length prefix, which then replaces length.
inline uint8_t *varying_operand(void *p, int32_t &length, int8_t varying) {
  auto *b = static_cast<uint8_t *>(p);
  if (varying <= 0)
    return b;
  int16_t n;
  std::memcpy(&n, b, 2);
  length = n;
  return b + 2;
}
inline const uint8_t *varying_operand(const void *p, int32_t &length, int8_t varying) {
  return varying_operand(const_cast<void *>(p), length, varying);
}
inline void store_native_prefix(void *p, int32_t n) {
  auto v = static_cast<int16_t>(n);
  std::memcpy(p, &v, 2);
}

} // namespace pli
