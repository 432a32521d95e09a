/*
 * Writes the subsections to the output as they come and remembers each one's place in an entry, so
 * that finish can write the directory after them. Offsets count from the block's start, not the
 * output's. Units and program tables must be added before finish, which ends the block.
 */
#include "hll_directory.hpp"

#include "dbgtwin/twin_records.hpp"

namespace dbgtwin {

namespace {

enum Subsection_Type : uint16_t {
  module_type = 0x101,
  publics_type = 0x102,
  types_type = 0x103,
  symbols_type = 0x104,
  lines_type = 0x109,
};

constexpr uint16_t directory_header_size = 8;
constexpr uint16_t directory_entry_size = 12;

} // namespace

Hll_Directory::Hll_Directory(Twin_Output &out) : out_(out), start_(out.position()) {
  // The directory's offset is filled in at the end.
  out_.write(Bytes{'N', 'B', '0', '4', 0, 0, 0, 0});
}

void Hll_Directory::add(uint16_t type, const Bytes &data, uint16_t module) {
  if (data.empty())
    return;
  // Made before the write, while size() is still the subsection's offset.
  entries_.push_back(
      Entry{type, module, static_cast<uint32_t>(size()), static_cast<uint32_t>(data.size())});
  out_.write(data);
  // Pads to four bytes, outside the recorded size: 5 bytes get 3 zeros, 8 get none.
  out_.zeros((4 - data.size() % 4) % 4);
}

void Hll_Directory::add_types(const Hll_Subsections &unit, uint16_t module) {
  uint64_t size = 0;
  for (const Record_Span &span : unit.types)
    size += span.size;
  if (size == 0)
    return;
  entries_.push_back(
      Entry{types_type, module, static_cast<uint32_t>(this->size()), static_cast<uint32_t>(size)});
  // Records made in the order of their indices lie one after another: written in one piece.
  const uint8_t *records = unit.type_records.data();
  uint64_t from = 0, length = 0;
  for (const Record_Span &span : unit.types) {
    // Spans at 0 and 12, each of 12 bytes, become one write of 24.
    if (length != 0 && from + length == span.offset) {
      length += span.size;
      continue;
    }
    if (length != 0)
      out_.write(records + from, length);
    from = span.offset;
    length = span.size;
  }
  if (length != 0)
    out_.write(records + from, length);
  out_.zeros((4 - size % 4) % 4);
}

bool Hll_Directory::add_unit(const Hll_Subsections &unit) {
  // Module numbers are 16 bits wide; one more would wrap to 0, the program's own.
  if (units_ == 0xFFFF)
    return false;
  ++units_;
  add(module_type, unit.module, units_);
  add(publics_type, unit.publics, units_);
  add_types(unit, units_);
  add(symbols_type, unit.symbols, units_);
  add(lines_type, unit.lines, units_);
  add(records::line_rows, unit.line_rows, units_);
  return true;
}

void Hll_Directory::add_program_table(uint16_t type, const Bytes &data) {
  add(type, data, records::program_module);
}

uint64_t Hll_Directory::finish() {
  Bytes offset;
  // Taken before the directory is written, so it is the directory's offset.
  put32(offset, static_cast<uint32_t>(size()));
  out_.write_at(start_ + 4, offset);
  Bytes directory;
  put16(directory, directory_header_size);
  put16(directory, directory_entry_size);
  put32(directory, static_cast<uint32_t>(entries_.size()));
  for (const Entry &entry : entries_) {
    put16(directory, entry.type);
    put16(directory, entry.module);
    put32(directory, entry.offset);
    put32(directory, entry.size);
  }
  out_.write(directory);
  return size();
}

} // namespace dbgtwin
