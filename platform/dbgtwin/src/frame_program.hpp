// The entries of a call-frame section (.eh_frame, .debug_frame) and the rows
// their programs give, read in one walk of each entry's instructions: what
// the library answers for each address of an entry, without reading the
// entry again for each row. The rules are those of the i386 registers the
// twin's rows name.
#pragma once

#include "dwarf_storage.hpp"

#include <elfutils/libdw.h>

#include <cstdint>
#include <vector>

namespace dbgtwin {

// The code one FDE covers and its instructions; PROGRAM is null when they
// cannot be found (the library then reads the entry).
struct Frame_Entry {
  uint64_t start = 0, end = 0;
  const uint8_t *program = nullptr, *program_end = nullptr;
  size_t cie = 0; // in the section's CIEs
};

struct Frame_Cie {
  uint64_t code_alignment = 1;
  int64_t data_alignment = 1;
  const uint8_t *initial = nullptr, *initial_end = nullptr;
  uint8_t fde_encoding = 0;
};

struct Frame_Section {
  std::vector<Frame_Entry> entries;
  std::vector<Frame_Cie> cies;
  // Set when an entry that may cover code could not be read.
  bool passed = false;
};

// The FDEs of the section called NAME (.eh_frame when EH_FRAME) in their order.
Frame_Section frame_section(Elf *elf, const char *name, bool eh_frame);

struct Frame_Rule {
  enum Kind : uint8_t {
    unspecified,
    undefined,
    same_value,
    offset,
    val_offset,
    reg
  } kind = unspecified;
  int64_t value = 0;
};

constexpr int frame_rule_columns = 9; // EAX .. EIP

struct Frame_State {
  bool cfa_defined = false;
  uint64_t cfa_register = 0, cfa_offset = 0;
  Frame_Rule rules[frame_rule_columns];
};

struct Frame_Row {
  uint64_t start, end;
  Frame_State state;
};

// The rows of ENTRY over its code in order, as the library finds them for each address; false
// when its instructions hold what is not read here (expressions, moves back, unknown or
// malformed instructions): the library then answers for it.
bool frame_rows(const Frame_Section &section, const Frame_Entry &entry,
                std::vector<Frame_Row> &rows);

// STATE's CFA and the rule of COLUMN as the library's dwarf_frame_cfa and
// dwarf_frame_register give them.
void frame_cfa(const Frame_State &state, Dwarf_Op *memory, Dwarf_Op **ops, size_t *count);
void frame_register(const Frame_State &state, int column, Dwarf_Op *memory, Dwarf_Op **ops,
                    size_t *count);

} // namespace dbgtwin
