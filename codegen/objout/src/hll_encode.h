// Field encodings shared by the HLL type and symbol writers.
#pragma once

#include "le_bytes.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace hll {

using Bytes = std::vector<uint8_t>;

using le::put8;
using le::put16;
using le::put32;
inline void put32be(Bytes &b, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8)
    put8(b, v >> shift);
}

// A type index or a type record length: 2 bytes big-endian up to 0x7FFF,
// else 4 with bit 31 set.
inline void put_index(Bytes &b, uint32_t v) {
  if (v <= 0x7FFF) {
    put8(b, v >> 8);
    put8(b, v);
    return;
  }
  put32be(b, v | 0x80000000u);
}

inline void put_name(Bytes &b, std::string_view name) {
  if (name.size() <= 127) {
    put8(b, static_cast<uint32_t>(name.size()));
  } else {
    put8(b, 0x80);
    put8(b, 0);
    put8(b, static_cast<uint32_t>(name.size()) >> 8);
    put8(b, static_cast<uint32_t>(name.size()));
  }
  b.insert(b.end(), name.begin(), name.end());
}

inline void put_unsigned(Bytes &b, uint32_t v) {
  if (v <= 0xFF) {
    put8(b, 0x8B);
    put8(b, v);
  } else if (v <= 0xFFFF) {
    put8(b, 0x85);
    put16(b, v);
  } else {
    put8(b, 0x86);
    put32(b, v);
  }
}

inline void put_bound(Bytes &b, uint32_t v) {
  if (v <= 0xFF) {
    put8(b, 0x88);
    put8(b, v);
  } else if (v <= 0xFFFF) {
    put8(b, 0x89);
    put16(b, v);
  } else {
    put8(b, 0x8A);
    put32(b, v);
  }
}

} // namespace hll
