/*
 * Moves one 32-bit word between the engine and debuggee memory in little-endian order, whatever
 * the host's byte order: bytes 78 56 34 12 are the value 0x12345678.
 */
#include "model/storage/debuggee_word.hpp"

#include "cul/cul_buffer.hpp"
#include "idsl/location.hpp"

bool read_debuggee_word(const Location &location, uint32_t &value) {
  CUL_Buffer buffer(4);
  // A short read fails and leaves value as the caller set it.
  if (location.read(buffer, 4) != 4 || buffer.length() < 4)
    return false;
  const uint8_t *b = buffer.bytes();
  value = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
  return true;
}

bool write_debuggee_word(const Location &location, uint32_t value) {
  const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                            static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
  CUL_Buffer buffer(4);
  buffer.assign(bytes, 4);
  return location.write(buffer, 4, 0) == 4;
}
