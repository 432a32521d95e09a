// Little-endian fields appended to a byte vector.
#pragma once

#include <cstdint>
#include <vector>

namespace le {

inline void put8(std::vector<uint8_t> &v, uint32_t x) { v.push_back(static_cast<uint8_t>(x)); }
// The bytes of a field appended at once: one check of the room, not one a byte.
inline void put16(std::vector<uint8_t> &v, uint32_t x) {
  const uint8_t b[2] = {static_cast<uint8_t>(x), static_cast<uint8_t>(x >> 8)};
  v.insert(v.end(), b, b + 2);
}
inline void put32(std::vector<uint8_t> &v, uint32_t x) {
  const uint8_t b[4] = {static_cast<uint8_t>(x), static_cast<uint8_t>(x >> 8),
                        static_cast<uint8_t>(x >> 16), static_cast<uint8_t>(x >> 24)};
  v.insert(v.end(), b, b + 4);
}

} // namespace le
