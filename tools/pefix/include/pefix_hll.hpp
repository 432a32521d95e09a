// Writers of HLL debug data: field encodings by level, symbol and type
// records, line-number tables with file names, and publics.
#pragma once

#include "pefix.hpp"

#include <string>
#include <vector>

namespace pefix::hll {

enum class Index_Form { plain, fid, symbol };

// A symbol record's length prefix.
Bytes symbol_length(uint16_t level, uint32_t length);
// A type index; long_form writes a var-BE index in four bytes even when two would do.
Bytes type_index(uint16_t level, Index_Form form, uint32_t index, bool long_form = false);
// A numeric field: the identifier byte and the value in its width.
Bytes number(uint8_t id, uint32_t value);
// A name of form 0 to 6, resolved by the level; the text's bytes as given.
Bytes name(uint16_t level, uint8_t form, const std::string &text);

// A symbol record: its length prefix, the code and the body.
Bytes symbol_record(uint16_t level, uint8_t code, const Bytes &body);
// A type record: its header, the code, the qualifier byte and the body.
Bytes type_record(uint16_t level, uint8_t code, uint8_t qualifier, const Bytes &body);

// A procedure-like symbol record (codes 0x01, 0x0F, 0x1A, 0x1D, 0x35) with the
// given code offset, length, name and entry-code length; the other fields 0.
Bytes procedure(uint16_t level, uint8_t code, uint32_t offset, uint32_t length,
                const std::string &text, uint16_t prologue = 0);

// One public: offset, segment, two unused bytes and the name.
Bytes public_record(uint16_t level, uint32_t offset, uint16_t segment, const std::string &text);

struct Line {
  uint32_t line = 0;
  uint16_t file = 0; // 1-based
  uint32_t offset = 0;
};

// The file-name block: a 12-byte header with the count, then the names.
Bytes file_names(uint16_t level, const std::vector<std::string> &names);
// Levels 1-2: the one table of kind 0 and the file-name block behind it.
Bytes single_line_table(const std::vector<Line> &lines, const std::vector<std::string> &names);
// Level 3: one table of a chain; kind 0 entries (kinds 1, 2: filler entries of 12 or 16 bytes)
// and the block behind them.
Bytes segment_line_table(uint8_t kind, uint16_t segment, const std::vector<Line> &lines,
                         const Bytes &block);
// Levels 4-6: a table of kind 0 or 5 at a flat address, or filler kinds 1, 2 (count entries).
Bytes address_line_table(uint8_t kind, uint32_t address, const std::vector<Line> &lines);
// Levels 4-6: the kind-3 table holding the file-name block.
Bytes file_name_table(uint16_t level, const std::vector<std::string> &names);
// Levels 4-6: a kind-4 table of count 8-byte entries.
Bytes short_line_table(uint16_t count);

Bytes join(const std::vector<Bytes> &parts);

} // namespace pefix::hll
