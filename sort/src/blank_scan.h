// The blanks of text fields found eight bytes at a time.
#pragma once

#include <cstdint>
#include <cstring>

namespace vlqn {

// The high bit of each byte of X that is not zero (no carry passes between bytes).
inline uint64_t nonZeroBytes(uint64_t x) {
  constexpr uint64_t low7 = 0x7F7F7F7F7F7F7F7Full;
  return (((x & low7) + low7) | x) & ~low7;
}

// The first byte from P on that is not a blank, or END; eight at a time (a right-aligned
// column has several).
inline const char *skipBlanks(const char *p, const char *end) {
  constexpr uint64_t ones = 0x0101010101010101ull;
  for (; end - p >= 8; p += 8) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    uint64_t other = nonZeroBytes(word ^ (ones * ' ')) & nonZeroBytes(word ^ (ones * '\t'));
    if (other != 0)
      return p + (__builtin_ctzll(other) >> 3);
  }
  while (p < end && (*p == ' ' || *p == '\t'))
    ++p;
  return p;
}

// The first blank at or after P, or END; eight bytes at a time while they lie before END.
inline const char *nextBlank(const char *p, const char *end) {
  constexpr uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
  for (; end - p >= 8; p += 8) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    uint64_t space = word ^ (ones * ' '), tab = word ^ (ones * '\t');
    // The lowest byte flagged is the first blank (a borrow flags only bytes above it).
    uint64_t found = ((space - ones) & ~space & highs) | ((tab - ones) & ~tab & highs);
    if (found != 0)
      return p + (__builtin_ctzll(found) >> 3);
  }
  while (p < end && *p != ' ' && *p != '\t')
    ++p;
  return p;
}

} // namespace vlqn
