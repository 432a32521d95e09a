// Field encodings of level-6 HLL debug data: lengths, type indices, names
// and numbers.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace dbgtwin {

using Bytes = std::vector<uint8_t>;

// The level every unit is written at: 31-bit lengths and names, 31-bit type indices.
constexpr uint8_t hll_level = 6;

// Type indices below this are primitive codes; the unit's records count from it.
constexpr uint32_t first_type_index = 512;

// Written inline, each field in one insert: the records are made of millions of them.
inline void put8(Bytes &out, uint8_t value) { out.push_back(value); }
inline void put16(Bytes &out, uint16_t value) {
  const uint8_t bytes[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
  out.insert(out.end(), bytes, bytes + 2);
}
inline void put32(Bytes &out, uint32_t value) {
  const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                            static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
  out.insert(out.end(), bytes, bytes + 4);
}
void set32(Bytes &out, size_t at, uint32_t value);
inline void append(Bytes &out, const Bytes &more) {
  out.insert(out.end(), more.begin(), more.end());
}

// Four big-endian bytes.
inline void put_be32(Bytes &out, uint32_t value) {
  const uint8_t bytes[4] = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                            static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
  out.insert(out.end(), bytes, bytes + 4);
}

// A length of one byte below 0x80, else four big-endian bytes with the top bit set.
inline void put_var31(Bytes &out, uint32_t value) {
  if (value < 0x80)
    out.push_back(static_cast<uint8_t>(value));
  else
    put_be32(out, value | 0x80000000u);
}
// A type index or type-record length: two big-endian bytes below 0x8000, else four
// with the top bit set.
inline void put_var_be(Bytes &out, uint32_t value) {
  if (value < 0x8000) {
    const uint8_t bytes[2] = {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    out.insert(out.end(), bytes, bytes + 2);
  } else {
    put_be32(out, value | 0x80000000u);
  }
}
// A name: its var31 length and its bytes.
inline void put_name(Bytes &out, std::string_view text) {
  put_var31(out, static_cast<uint32_t>(text.size()));
  // As bytes, copied whole (chars into bytes would be copied one by one).
  const auto *bytes = reinterpret_cast<const uint8_t *>(text.data());
  out.insert(out.end(), bytes, bytes + text.size());
}
// A name of two parts, written as put_name writes the two joined.
inline void put_name(Bytes &out, std::string_view first, std::string_view second) {
  put_var31(out, static_cast<uint32_t>(first.size() + second.size()));
  const auto *bytes = reinterpret_cast<const uint8_t *>(first.data());
  out.insert(out.end(), bytes, bytes + first.size());
  bytes = reinterpret_cast<const uint8_t *>(second.data());
  out.insert(out.end(), bytes, bytes + second.size());
}
// A numeric field: an identifier byte and the value in the fewest bytes.
void put_number(Bytes &out, int64_t value);

} // namespace dbgtwin
