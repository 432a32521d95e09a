// LEB128 numbers of DWARF's sections, read from AT up to END. A number is read
// to its last byte; bits past 64 are dropped. False when it runs past END.
#pragma once

#include <cstdint>

namespace dbgtwin {

inline bool skip_leb(const uint8_t *&at, const uint8_t *end) {
  while (at < end)
    if ((*at++ & 0x80) == 0)
      return true;
  return false;
}

// The number of more than one byte.
inline bool read_long_uleb(const uint8_t *&at, const uint8_t *end, uint64_t &value) {
  value = 0;
  for (unsigned shift = 0; at < end; shift += 7) {
    const uint8_t byte = *at++;
    if (shift < 64)
      value |= uint64_t{byte & 0x7Fu} << shift;
    if ((byte & 0x80) == 0)
      return true;
  }
  return false;
}

// Most numbers (abbreviation codes, sizes) are of one byte: read inline.
inline __attribute__((always_inline)) bool read_uleb(const uint8_t *&at, const uint8_t *end,
                                                     uint64_t &value) {
  if (at < end && *at < 0x80) [[likely]] {
    value = *at++;
    return true;
  }
  return read_long_uleb(at, end, value);
}

inline bool read_sleb(const uint8_t *&at, const uint8_t *end, int64_t &value) {
  uint64_t bits = 0;
  for (unsigned shift = 0; at < end; shift += 7) {
    const uint8_t byte = *at++;
    if (shift < 64)
      bits |= uint64_t{byte & 0x7Fu} << shift;
    if ((byte & 0x80) == 0) {
      if (shift + 7 < 64 && (byte & 0x40) != 0)
        bits |= ~uint64_t{0} << (shift + 7);
      value = static_cast<int64_t>(bits);
      return true;
    }
  }
  return false;
}

} // namespace dbgtwin
