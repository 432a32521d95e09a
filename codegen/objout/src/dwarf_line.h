// DWARF 2 line program and compilation-unit entry as the ELF writer stores
// them. The unit entry's abbreviations live in another object of the link,
// under the symbol "__abbr_table_1.0".
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace dwarf {

void put_uleb128(std::vector<uint8_t> &out, uint32_t value);
void put_sleb128(std::vector<uint8_t> &out, int32_t value);

// One file-name entry of the line-program header: the name, a 0 byte,
// then directory, modification time and length as ULEB128 0.
void append_file_entry(std::vector<uint8_t> &table, std::string_view name);

// The line-program header for `file_table`, its unit length covering the
// header only until the sequences are added.
std::vector<uint8_t> line_program_header(std::span<const uint8_t> file_table);

struct LineRow {
  uint32_t offset;
  uint32_t line;
  uint32_t file; // number in the header's file table (1 is the first)
};

struct Sequence {
  std::vector<uint8_t> bytes;
  // Position of the 32-bit start address, relocated against the code
  // section's symbol; -1 when the sequence has no row.
  int32_t address_field = -1;
};

// One sequence with a row per item, ending at `code_end` (at the last row
// when that lies beyond).
Sequence line_sequence(std::span<const LineRow> rows, uint32_t code_end);

struct UnitEntry {
  std::vector<uint8_t> bytes;
  uint32_t abbrev_field;  // against "__abbr_table_1.0"
  uint32_t low_pc_field;  // against the code section's symbol
  uint32_t high_pc_field; // the same
  uint32_t line_field;    // against the line section's symbol
};

// The compilation-unit entry for the source `name`, compiled in the folder
// `comp_dir`, whose code ends at `code_end`; `language` is its DW_LANG code.
// Its length is a multiple of 4: the producer's text takes the blanks that
// make it so, as zero bytes after the entry would read as entries of their own.
UnitEntry unit_entry(std::string_view comp_dir, std::string_view name, uint32_t code_end,
                     uint8_t language = 1);

// The DW_LANG code of a source language: PL/I, COBOL, C++; C for the others.
uint8_t dwarf_language(uint8_t source_language);

constexpr uint8_t DW_LNS_copy = 1;
constexpr uint8_t DW_LNS_advance_pc = 2;
constexpr uint8_t DW_LNS_advance_line = 3;
constexpr uint8_t DW_LNS_set_file = 4;
constexpr uint8_t DW_LNS_fixed_advance_pc = 9;
constexpr int LINE_BASE = -100;
constexpr int LINE_RANGE = 220;
constexpr int OPCODE_BASE = 10;

} // namespace dwarf
