// The toolkit's form of an engine location and its 12-byte wire form:
// part id u16, view u16, line u32 counted from 1 (0 = none), fourth word u32.
#pragma once

#include <cstdint>

extern "C" {

struct tk_location {
  uint16_t part; // part id
  uint32_t line; // counted from 0 (the engine's line, or the source-file index for a run-to)
  uint16_t view; // view number, from 1
  uint32_t word; // fourth word (the engine's line when the line word holds a file index)
};
}

inline constexpr uint32_t TK_LOCATION_WIRE_SIZE = 12;

// Wire lines count from 1; 0 means none and stays 0.
inline uint32_t tk_line_from_wire(uint32_t wire) { return wire == 0 ? 0 : wire - 1; }
inline uint32_t tk_line_to_wire(uint32_t line) { return line + 1; }

inline uint32_t tk_location_get_u32(const uint8_t *p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Decodes the 12 wire bytes at BYTES (the caller has checked that they exist).
inline tk_location tk_location_from_wire(const uint8_t *bytes) {
  tk_location location{};
  location.part = uint16_t(bytes[0] << 8 | bytes[1]);
  location.view = uint16_t(bytes[2] << 8 | bytes[3]);
  location.line = tk_line_from_wire(tk_location_get_u32(bytes + 4));
  location.word = tk_location_get_u32(bytes + 8);
  return location;
}

// Writes LOCATION's 12 wire bytes at BYTES.
inline void tk_location_to_wire(const tk_location &location, uint8_t *bytes) {
  const uint32_t line = tk_line_to_wire(location.line);
  bytes[0] = uint8_t(location.part >> 8);
  bytes[1] = uint8_t(location.part);
  bytes[2] = uint8_t(location.view >> 8);
  bytes[3] = uint8_t(location.view);
  for (int i = 0; i < 4; ++i) {
    bytes[4 + i] = uint8_t(line >> (24 - 8 * i));
    bytes[8 + i] = uint8_t(location.word >> (24 - 8 * i));
  }
}
