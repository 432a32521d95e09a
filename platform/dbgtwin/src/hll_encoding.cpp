/*
 * Encodes numbers with an identifier byte that gives the width and sign of the bytes after it.
 */
#include "hll_encoding.hpp"

namespace dbgtwin {

// Overwrites bytes already there, so OUT must reach at least AT + 4.
void set32(Bytes &out, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

void put_number(Bytes &out, int64_t value) {
  if (value >= 0 && value <= 0xFF) {
    put8(out, 0x8B);
    put8(out, static_cast<uint8_t>(value));
  } else if (value >= 0 && value <= 0xFFFF) {
    put8(out, 0x85);
    put16(out, static_cast<uint16_t>(value));
  } else if (value >= 0) {
    put8(out, 0x86);
    put32(out, static_cast<uint32_t>(value));
  } else if (value >= -0x80) {
    // -5 becomes 88 FB, its two's complement low byte.
    put8(out, 0x88);
    put8(out, static_cast<uint8_t>(value));
  } else if (value >= -0x8000) {
    put8(out, 0x89);
    put16(out, static_cast<uint16_t>(value));
  } else {
    put8(out, 0x8A);
    put32(out, static_cast<uint32_t>(value));
  }
}

} // namespace dbgtwin
