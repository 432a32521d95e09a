// Requests written field by field, big-endian, as the front end sends them,
// and the fields of a reply read back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct EPDC_Request_Builder {
  // The header: the code, and the length filled in by done().
  explicit EPDC_Request_Builder(uint32_t code) {
    u32(code);
    u32(0);
  }
  EPDC_Request_Builder &u8(uint8_t v) {
    bytes.push_back(v);
    return *this;
  }
  EPDC_Request_Builder &u16(uint16_t v) { return u8(uint8_t(v >> 8)).u8(uint8_t(v)); }
  EPDC_Request_Builder &u32(uint32_t v) { return u16(uint16_t(v >> 16)).u16(uint16_t(v)); }
  EPDC_Request_Builder &text(const std::string &t) {
    u16(uint16_t(t.size()));
    bytes.insert(bytes.end(), t.begin(), t.end());
    return *this;
  }
  std::vector<uint8_t> done() const {
    std::vector<uint8_t> out = bytes;
    const uint32_t n = uint32_t(out.size());
    for (int i = 0; i < 4; ++i)
      out[4 + i] = uint8_t(n >> (24 - 8 * i));
    return out;
  }
  std::vector<uint8_t> bytes;
};

inline uint32_t epdc_word(const std::vector<uint8_t> &b, size_t at) {
  return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// The u16-counted text at AT.
inline std::string epdc_text_at(const std::vector<uint8_t> &b, size_t at) {
  const size_t n = size_t(b[at]) << 8 | b[at + 1];
  return std::string(b.begin() + long(at) + 2, b.begin() + long(at + 2 + n));
}
