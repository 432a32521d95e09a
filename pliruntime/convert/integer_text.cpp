// A signed 32-bit integer as 14 right-aligned characters or as FIXED DECIMAL(11,0).
#include "internal.h"

namespace {

// Writes a signed 32-bit integer either as 14 right-aligned characters, returning a pointer to the
// first one that is not blank, or as a six-byte packed decimal field. The blank, zero and minus
// characters are arguments, so ASCII and EBCDIC share one body, and the lowest integer has its own
// branch because its negation would overflow.
char *integer_text(int32_t value, char *buffer, char blank, char zero, char minus) {
  if (value == INT32_MIN) {
    const char text[] = "   -2147483648";
    for (int i = 0; i < 14; ++i) {
      char c = text[i];
      buffer[i] = c == ' ' ? blank : c == '-' ? minus : static_cast<char>(zero + (c - '0'));
    }
    return buffer + 3;
  }
  std::memset(buffer, blank, 14);
  uint32_t m = value < 0 ? static_cast<uint32_t>(-value) : static_cast<uint32_t>(value);
  int pos = 14;
  do {
    uint32_t pair = m % 100;
    m /= 100;
    buffer[--pos] = static_cast<char>(zero + pair % 10);
    buffer[--pos] = static_cast<char>(zero + pair / 10);
  } while (m != 0);
  // Digits are written in pairs, so an odd count leaves a leading zero: 123 gives 0123, and that
  // zero's place takes a blank or the minus.
  if (buffer[pos] == zero) {
    if (value >= 0) {
      buffer[pos] = blank;
      return buffer + pos + 1;
    }
    buffer[pos] = minus;
    return buffer + pos;
  }
  if (value < 0)
    buffer[--pos] = minus;
  return buffer + pos;
}

} // namespace

extern "C" {

char *ORXPCI2C(int32_t value, char *buffer) { return integer_text(value, buffer, ' ', '0', '-'); }

char *ORXPHI2C(int32_t value, char *buffer) {
  return integer_text(value, buffer, '\x40', '\xF0', '\x60');
}

void ORXPCI2D(int32_t value, void *buffer) {
  auto *b = static_cast<uint8_t *>(buffer);
  uint32_t m = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  // -123 ends in the bytes 0x12, 0x3D.
  b[5] = static_cast<uint8_t>(((m % 10) << 4) | (value < 0 ? 0xD : 0xC));
  m /= 10;
  for (int i = 4; i >= 0; --i) {
    uint32_t pair = m % 100;
    m /= 100;
    b[i] = static_cast<uint8_t>(((pair / 10) << 4) | (pair % 10));
  }
}

} // extern "C"
