// The fixed translation tables of the host zoned routines.
#pragma once

#include <array>

namespace cobol_data {

// Host zoned byte to native byte: zoned digits with their sign zone first,
// then the EBCDIC characters that matter (0x52 gives 0x51).
extern const std::array<unsigned char, 256> HostZonedToAsciiTable;

// Last byte of a native zoned value to the last byte of the host item.
extern const std::array<unsigned char, 256> NativeToHostSignTable;

} // namespace cobol_data
