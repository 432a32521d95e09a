// The HLL records the back end puts into its ELF objects: "$$TYPES" and
// "$$SYMBOLS", concatenated by the link, with each offset field relocated to
// the linked address.
#pragma once

#include "hll_encoding.hpp"

#include <libelf.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace dbgtwin {

// A procedure's records, from its own to its end record.
struct Backend_Procedure {
  uint32_t address = 0;
  Bytes records;
};

struct Backend_Records {
  uint8_t language = 0; // of the units' compile records; 0 when they differ
  Bytes types;
  Bytes unit_level; // outside every procedure, without the compile records
  std::vector<Backend_Procedure> procedures;
  uint32_t units = 0; // compile records seen
  // The program's functions: those in the unit's code are its publics (the
  // back end's DWARF describes no functions).
  std::vector<std::pair<uint32_t, std::string>> functions;
};

// The records of ELF, or none when it has no "$$SYMBOLS" or its records
// break off.
std::optional<Backend_Records> read_backend_records(Elf *elf);

// Splits a type stream into its records (big-endian lengths below 0x8000,
// else four bytes with the top bit set); none when one runs past the end.
std::optional<std::vector<Bytes>> split_type_records(const Bytes &stream);

} // namespace dbgtwin
