// A 4-byte little-endian word of the debuggee, read or written through a
// location.
#pragma once

#include <cstdint>

class Location;

// False when the debuggee gave fewer than four bytes.
bool read_debuggee_word(const Location &location, uint32_t &value);
// A debuggee that is gone or running refuses; the answer says whether all
// four bytes were written.
bool write_debuggee_word(const Location &location, uint32_t value);
