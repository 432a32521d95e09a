// One compilation unit of HLL debug data while it is built: its type
// records, symbol records, source files, line rows, publics and the code it
// covers; then its subsections.
#pragma once

#include "hll_encoding.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace dbgtwin {

// Where the twin's sections lie: number (1-based) and flat addresses.
struct Section_Place {
  uint16_t number = 0;
  uint32_t address = 0;
  uint32_t size = 0;
};

class Section_Map {
public:
  explicit Section_Map(std::vector<Section_Place> places);
  // The section holding ADDRESS, or null.
  const Section_Place *find(uint32_t address) const;
  // The same, and the addresses from LOW up to HIGH, ADDRESS among them, that find the same
  // section (none, when it finds none).
  const Section_Place *find(uint32_t address, uint64_t &low, uint64_t &high) const;

private:
  std::vector<Section_Place> places_; // by address
};

// Where a record lies among others.
struct Record_Span {
  uint32_t offset = 0;
  uint32_t size = 0;
};

// The subsections of a unit, as the directory names them.
struct Hll_Subsections {
  Bytes module, publics, symbols, lines;
  // The type records in the order they were made, and where each index's lies: the
  // subsection is those in the order of their indices (written so, not copied so first).
  Bytes type_records;
  std::vector<Record_Span> types;
  Bytes line_rows; // the twin's table of every line row (twin_records.hpp), or empty
  // Rows of the program's table of calls (twin_records.hpp, call_targets), without its count.
  Bytes call_targets;
};

class Hll_Unit {
public:
  Hll_Unit(const Section_Map &sections, std::string name, uint8_t language);

  // Types: an index is handed out first, its record (code, qualifier byte, body) set when it
  // is built.
  uint32_t reserve_type();
  void set_type(uint32_t index, uint8_t code, uint8_t qualifier, const Bytes &body);
  uint32_t add_type(uint8_t code, uint8_t qualifier, const Bytes &body);
  // A whole record made elsewhere.
  uint32_t add_type_record(const Bytes &record);
  uint32_t type_count() const { return static_cast<uint32_t>(types_.size()); }

  // Answers the record's position in the symbols, by which other records name it.
  uint32_t add_symbol(uint8_t code, const Bytes &body);
  // Appends whole records made elsewhere, their addresses flat.
  void add_symbol_records(const Bytes &records);
  // Where the next symbol record goes.
  uint32_t symbols_size() const { return static_cast<uint32_t>(symbols_.size()); }

  // The 1-based number of a source file, added when new.
  uint16_t file_number(const std::string &name);
  // A row of the line table at a flat address.
  void add_line(uint32_t address, uint32_t line, uint16_t file);
  // Ends a run of rows: the next row starts a new table.
  void end_sequence() { new_table_ = true; }

  void add_public(uint32_t address, std::string_view name);
  void add_range(uint32_t address, uint32_t size);
  bool has_ranges() const { return !ranges_.empty(); }
  // A range of no size in the section holding ADDRESS, for a unit without code.
  void add_empty_range(uint32_t address);

  Hll_Subsections finish();

private:
  struct Range {
    uint16_t section;
    uint32_t offset;
    uint32_t size;
  };
  struct Line_Table {
    uint32_t address;
    size_t entries; // where its rows start in line_rows_, each after the one before
    uint32_t count = 0;
  };

  Bytes file_table() const;
  Bytes module_record() const;

  const Section_Map &sections_;
  std::string name_;
  // The type records in the order they are set, and where each index's lies.
  Bytes type_records_;
  std::vector<Record_Span> types_;
  Bytes symbols_;
  Bytes publics_;
  std::vector<std::string> files_;
  std::unordered_map<std::string, uint16_t> file_numbers_;
  std::vector<Line_Table> tables_;
  Bytes line_rows_;
  const Section_Place *table_section_ = nullptr;
  // The section of the last line row, and the addresses that find it.
  struct Line_Span {
    uint64_t low = 0, high = 0;
    const Section_Place *place = nullptr;
  } line_span_;
  bool new_table_ = true;
  std::vector<Range> ranges_;
};

} // namespace dbgtwin
