// Test operands in host form, built without the run time: EBCDIC zoned digits,
// big-endian binaries, hexadecimal floats and EBCDIC letters.
#pragma once

#include "operands.hpp"

#include <string>

namespace cobtest {

// Reuses the native digits of zoned and swaps the high half of each byte. The sign sits in the
// last byte, so -12 ends in F1 D2 and +12 in F1 C2.
inline Operand hostZoned(__int128 value, int scale = 0) {
  Operand o = zoned(value, scale);
  o.desc.type = static_cast<uint16_t>(COBT_HOST + COBT_ZONED + scale);
  for (size_t i = 0; i < 17; ++i)
    o.bytes[i] = static_cast<unsigned char>(0xF0 | (o.bytes[i] & 0x0F));
  // The mask drops the native negative mark 0x70 as well as 0x30, leaving the bare digit.
  o.bytes[17] = static_cast<unsigned char>((value < 0 ? 0xD0 : 0xC0) | (o.bytes[17] & 0x0F));
  return o;
}

inline Operand hostUnsigned(uint64_t value, int scale = 0) {
  Operand o;
  o.desc.type = static_cast<uint16_t>(COBT_HOST + COBT_BINARY_UNSIGNED + scale);
  o.bytes.resize(8);
  // Shifting fills the bytes from the last to the first, which gives big-endian order on any
  // machine: 258 ends in 01 02.
  for (int i = 7; i >= 0; --i, value >>= 8)
    o.bytes[static_cast<size_t>(i)] = static_cast<unsigned char>(value);
  return o;
}

// The cast keeps the two's complement bits, so -2 becomes seven FF bytes and FE; just the type
// code differs from the unsigned form.
inline Operand hostSigned(int64_t value, int scale = 0) {
  Operand o = hostUnsigned(static_cast<uint64_t>(value), scale);
  o.desc.type = static_cast<uint16_t>(COBT_HOST + COBT_BINARY_SIGNED + scale);
  return o;
}

inline Operand hostBytes(std::vector<unsigned char> bytes, uint16_t code) {
  Operand o;
  o.desc.type = code;
  o.desc.start = 1;
  // Taken before the filler byte is added, so an empty operand has length 0 but a one-byte buffer.
  o.desc.length = static_cast<int32_t>(bytes.size());
  o.bytes = std::move(bytes);
  if (o.bytes.empty())
    o.bytes.push_back(0);
  return o;
}

// Upper-case letters, digits and blanks in EBCDIC.
inline Operand hostText(const std::string &s, uint16_t code = COBT_HOST + COBT_ALPHANUMERIC) {
  std::vector<unsigned char> b;
  for (char c : s) {
    if (c >= 'A' && c <= 'I')
      b.push_back(static_cast<unsigned char>(0xC1 + (c - 'A')));
    else if (c >= 'J' && c <= 'R')
      b.push_back(static_cast<unsigned char>(0xD1 + (c - 'J')));
    else if (c >= 'S' && c <= 'Z')
      b.push_back(static_cast<unsigned char>(0xE2 + (c - 'S')));
    else if (c >= '0' && c <= '9')
      b.push_back(static_cast<unsigned char>(0xF0 + (c - '0')));
    else
      b.push_back(0x40);
  }
  Operand o = hostBytes(b, code);
  o.desc.length = static_cast<int32_t>(s.size());
  return o;
}

inline Answers compareHost(const Operand &a, const Operand &b) {
  return compareWith(QTRGCHEQ, QTRGCHLT, QTRGCHGT, a, b);
}

} // namespace cobtest
