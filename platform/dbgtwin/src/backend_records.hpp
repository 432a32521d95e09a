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
  // A member record names its record by the position of that record in its
  // unit's symbols; the twin moves both. Pieces: 0 the unit level, k + 1
  // procedure k; offsets within a piece.
  struct Place {
    size_t piece = 0;
    uint32_t offset = 0;
  };
  struct Link {
    Place field;         // the position field
    uint32_t unit = 0;   // the unit it names a record of
    uint32_t target = 0; // the position it holds, in that unit
  };
  std::vector<Link> links;
  // Each record's place, by unit and its position in that unit.
  std::vector<std::pair<std::pair<uint32_t, uint32_t>, Place>> places;
  // The program's functions: those in the unit's code are its publics (the
  // back end's DWARF describes no functions).
  std::vector<std::pair<uint32_t, std::string>> functions;
};

// The records of ELF, or none when it has no "$$SYMBOLS" or its records
// break off.
std::optional<Backend_Records> read_backend_records(Elf *elf);

// Puts each link's new position in, the unit level placed at START and the
// procedures after it in turn; a link that names no record is left as it is.
void place_links(Backend_Records &records, uint32_t start);

// Splits a type stream into its records (big-endian lengths below 0x8000,
// else four bytes with the top bit set); none when one runs past the end.
std::optional<std::vector<Bytes>> split_type_records(const Bytes &stream);

} // namespace dbgtwin
