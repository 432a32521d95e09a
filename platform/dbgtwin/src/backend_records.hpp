// The HLL records the back end puts into its ELF objects: "$$TYPES" and
// "$$SYMBOLS", concatenated by the link, with each offset field relocated to
// the linked address.
#pragma once

#include "hll_encoding.hpp"

#include <libelf.h>

#include <cstdint>
#include <optional>

namespace dbgtwin {

struct Backend_Records {
  uint8_t language = 0; // of the units' compile records; 0 when they differ
  Bytes types;
  Bytes symbols;      // without the compile records
  uint32_t units = 0; // compile records seen
};

// The records of ELF, or none when it has no "$$SYMBOLS" or its records
// break off.
std::optional<Backend_Records> read_backend_records(Elf *elf);

// Splits a type stream into its records (big-endian lengths below 0x8000,
// else four bytes with the top bit set); none when one runs past the end.
std::optional<std::vector<Bytes>> split_type_records(const Bytes &stream);

} // namespace dbgtwin
