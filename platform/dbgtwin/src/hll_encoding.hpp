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

void put8(Bytes &out, uint8_t value);
void put16(Bytes &out, uint16_t value);
void put32(Bytes &out, uint32_t value);
void set32(Bytes &out, size_t at, uint32_t value);
void append(Bytes &out, const Bytes &more);

// A length of one byte below 0x80, else four big-endian bytes with the top bit set.
void put_var31(Bytes &out, uint32_t value);
// A type index or type-record length: two big-endian bytes below 0x8000, else four
// with the top bit set.
void put_var_be(Bytes &out, uint32_t value);
// A name: its var31 length and its bytes.
void put_name(Bytes &out, std::string_view text);
// A numeric field: an identifier byte and the value in the fewest bytes.
void put_number(Bytes &out, int64_t value);

} // namespace dbgtwin
