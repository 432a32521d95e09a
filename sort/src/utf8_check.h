// Whether a text is well-formed UTF-8, sixteen bytes at a time where the processor can.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vlqn {

// True when [P, E) is well-formed UTF-8: no shorter forms, no surrogates, nothing past
// U+10FFFF, no character cut at E. False says nothing more: the caller looks again.
bool wellFormedUtf8Text(const char *p, const char *e);

// The length of the well-formed UTF-8 character at P (LEFT bytes before the end), 0 for
// anything else.
size_t utf8CharacterLength(const unsigned char *p, size_t left);

// How many of the eight bytes at P (eight before the end at least) are ASCII before the
// first other one: 8 when all are.
inline size_t leadingAscii8(const void *p) {
  uint64_t word;
  std::memcpy(&word, p, 8);
  const uint64_t high = word & 0x8080808080808080u;
  // The word's first bytes are its low ones.
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);
  return high == 0 ? 8 : static_cast<size_t>(__builtin_ctzll(high) >> 3);
}

} // namespace vlqn
