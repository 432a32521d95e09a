#include "hll_encoding.hpp"

namespace dbgtwin {

void put8(Bytes &out, uint8_t value) { out.push_back(value); }

void put16(Bytes &out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

void put32(Bytes &out, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void set32(Bytes &out, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

void append(Bytes &out, const Bytes &more) { out.insert(out.end(), more.begin(), more.end()); }

namespace {

void put_be32(Bytes &out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<uint8_t>(value >> shift));
}

} // namespace

void put_var31(Bytes &out, uint32_t value) {
  if (value < 0x80)
    out.push_back(static_cast<uint8_t>(value));
  else
    put_be32(out, value | 0x80000000u);
}

void put_var_be(Bytes &out, uint32_t value) {
  if (value < 0x8000) {
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
  } else {
    put_be32(out, value | 0x80000000u);
  }
}

void put_name(Bytes &out, std::string_view text) {
  put_var31(out, static_cast<uint32_t>(text.size()));
  out.insert(out.end(), text.begin(), text.end());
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
