// Little-endian fields appended to a byte vector.
#pragma once

#include <cstdint>
#include <vector>

namespace le {

inline void put8(std::vector<uint8_t> &v, uint32_t x) { v.push_back(static_cast<uint8_t>(x)); }
inline void put16(std::vector<uint8_t> &v, uint32_t x) {
  put8(v, x);
  put8(v, x >> 8);
}
inline void put32(std::vector<uint8_t> &v, uint32_t x) {
  put16(v, x);
  put16(v, x >> 16);
}

} // namespace le
