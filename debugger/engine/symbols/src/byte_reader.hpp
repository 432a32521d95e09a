// Little-endian fields of bytes read from a file; reads past the end give 0.
#pragma once

#include <cstdint>
#include <cstring>

namespace bytes {

inline uint16_t u16(const uint8_t *data, uint64_t length, uint64_t at) {
  if (at + 2 > length)
    return 0;
  return static_cast<uint16_t>(data[at] | data[at + 1] << 8);
}

inline uint32_t u32(const uint8_t *data, uint64_t length, uint64_t at) {
  if (at + 4 > length)
    return 0;
  return static_cast<uint32_t>(data[at]) | static_cast<uint32_t>(data[at + 1]) << 8 |
         static_cast<uint32_t>(data[at + 2]) << 16 | static_cast<uint32_t>(data[at + 3]) << 24;
}

inline bool starts_with(const uint8_t *data, uint64_t length, const char *text) {
  uint64_t n = std::strlen(text);
  return length >= n && std::memcmp(data, text, n) == 0;
}

} // namespace bytes
