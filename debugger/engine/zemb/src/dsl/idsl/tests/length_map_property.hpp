// The length map property: a map answers exactly what a block decode of the same bytes yields.
#pragma once

#include <cstdint>
#include <vector>

namespace idsl_test {

// Checks count, address_at, index_of (every byte), the end statuses, a clone and
// append_offsets of the map of `bytes` at `start` against disassemble_block; reports through
// GoogleTest assertions.
void check_length_map_against_block(const std::vector<std::uint8_t> &bytes, std::uint32_t start,
                                    std::uint8_t address_mode);

} // namespace idsl_test
