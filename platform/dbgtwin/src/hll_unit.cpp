/*
 * Gathers a unit's records into growing byte buffers and hands them over as subsections. Callers
 * give flat addresses; Section_Map turns them into a section and an offset, and what falls in no
 * section is dropped. Type records lie in the order they are set, with a span by index saying
 * where a record is, so indices can be given out before their records exist. finish moves the
 * buffers out, so it comes after the last add.
 */
#include "hll_unit.hpp"

#include <algorithm>

namespace dbgtwin {

namespace {

// Written low byte first, this appears in the record as the letters HL.
constexpr uint16_t style_hl = 0x4C48;
constexpr uint8_t compile_info = 0x40;
constexpr uint8_t flat_addresses = 0xFF;
constexpr uint8_t file_name_kind = 3;
constexpr uint8_t address_line_kind = 5;
// The table header holds its row count in 16 bits, so a longer run is split over several tables.
constexpr uint32_t rows_per_table = 0xFFFF;

} // namespace

Section_Map::Section_Map(std::vector<Section_Place> places) : places_(std::move(places)) {
  std::sort(places_.begin(), places_.end(),
            [](const Section_Place &a, const Section_Place &b) { return a.address < b.address; });
}

const Section_Place *Section_Map::find(uint32_t address, uint64_t &low, uint64_t &high) const {
  // An empty span on failure makes add_line search again for its next row instead of reusing a
  // null answer.
  low = high = 0;
  // This is the first section that starts after ADDRESS, so the candidate is the one before it:
  // with sections at 0x1000 and 0x2000, 0x1800 gives the first.
  auto after = std::upper_bound(
      places_.begin(), places_.end(), address,
      [](uint32_t value, const Section_Place &place) { return value < place.address; });
  if (after == places_.begin())
    return nullptr;
  const Section_Place &place = *(after - 1);
  // In 64 bits, as a section that reaches the top of the 32-bit space would otherwise end at 0.
  const uint64_t end = uint64_t{place.address} + place.size;
  if (uint64_t{address} >= end)
    return nullptr;
  // Every address from the section's start to its end or the next section's start finds it.
  low = place.address;
  high = after == places_.end() ? end : std::min<uint64_t>(end, after->address);
  return &place;
}

const Section_Place *Section_Map::find(uint32_t address) const {
  uint64_t low = 0, high = 0;
  return find(address, low, high);
}

// SECTIONS is kept by reference, and pointers into it are cached for line rows, so the map must
// outlive the unit.
Hll_Unit::Hll_Unit(const Section_Map &sections, std::string name, uint8_t language)
    : sections_(sections), name_(std::move(name)) {
  // The compile information comes first: the reader takes the language from there.
  add_symbol(compile_info, Bytes{language, 0, 0, 0});
  add_symbol(flat_addresses, Bytes{});
}

// Until set_type fills it, the slot is a span of size 0. The first index is 512, the third 514.
uint32_t Hll_Unit::reserve_type() {
  types_.emplace_back();
  return first_type_index + static_cast<uint32_t>(types_.size() - 1);
}

void Hll_Unit::set_type(uint32_t index, uint8_t code, uint8_t qualifier, const Bytes &body) {
  const auto offset = static_cast<uint32_t>(type_records_.size());
  // The length counts the code, the qualifier and the body but not itself: a 4-byte body gives 00
  // 06, and the span covers 8 bytes.
  put_var_be(type_records_, static_cast<uint32_t>(body.size() + 2));
  type_records_.push_back(code);
  type_records_.push_back(qualifier);
  append(type_records_, body);
  types_[index - first_type_index] =
      Record_Span{offset, static_cast<uint32_t>(type_records_.size() - offset)};
}

uint32_t Hll_Unit::add_type(uint8_t code, uint8_t qualifier, const Bytes &body) {
  uint32_t index = reserve_type();
  set_type(index, code, qualifier, body);
  return index;
}

// RECORD must start with its own length field, since it is copied unchanged.
uint32_t Hll_Unit::add_type_record(const Bytes &record) {
  uint32_t index = reserve_type();
  types_.back() = Record_Span{static_cast<uint32_t>(type_records_.size()),
                              static_cast<uint32_t>(record.size())};
  append(type_records_, record);
  return index;
}

void Hll_Unit::add_symbol_records(const Bytes &records) { append(symbols_, records); }

uint32_t Hll_Unit::add_symbol(uint8_t code, const Bytes &body) {
  const auto position = static_cast<uint32_t>(symbols_.size());
  // The length covers the code too. The constructor's first record is 05 40 and four bytes, so the
  // second starts at position 6.
  put_var31(symbols_, static_cast<uint32_t>(body.size() + 1));
  symbols_.push_back(code);
  append(symbols_, body);
  return position;
}

uint16_t Hll_Unit::file_number(const std::string &name) {
  auto found = file_numbers_.find(name);
  if (found != file_numbers_.end())
    return found->second;
  if (files_.size() >= 0xFFFF)
    return 0; // rows of file 0 are not read
  // Added before the number is taken, so the first file is 1 and a number is the name's place in
  // file_table.
  files_.push_back(name);
  auto number = static_cast<uint16_t>(files_.size());
  file_numbers_.emplace(name, number);
  return number;
}

void Hll_Unit::add_line(uint32_t address, uint32_t line, uint16_t file) {
  // Rows come by address: most lie where the section found for the row before is the answer.
  if (address < line_span_.low || address >= line_span_.high)
    line_span_.place = sections_.find(address, line_span_.low, line_span_.high);
  const Section_Place *section = line_span_.place;
  if (section == nullptr || file == 0 || line == 0)
    return;
  // Offsets are unsigned distances from the table's first address, so a row that goes back needs a
  // new table: after a table at 0x1000, 0x1010 is offset 0x10 but 0x0FF0 starts another. A row
  // skipped above leaves new_table_ set for the next one.
  if (new_table_ || tables_.empty() || section != table_section_ ||
      address < tables_.back().address || tables_.back().count == rows_per_table) {
    tables_.push_back(Line_Table{address, line_rows_.size(), 0});
    table_section_ = section;
    new_table_ = false;
  }
  Line_Table &table = tables_.back();
  // The row's line, file and offset in one insert.
  const uint32_t offset = address - table.address;
  const uint8_t row[10] = {static_cast<uint8_t>(line),        static_cast<uint8_t>(line >> 8),
                           static_cast<uint8_t>(line >> 16),  static_cast<uint8_t>(line >> 24),
                           static_cast<uint8_t>(file),        static_cast<uint8_t>(file >> 8),
                           static_cast<uint8_t>(offset),      static_cast<uint8_t>(offset >> 8),
                           static_cast<uint8_t>(offset >> 16), static_cast<uint8_t>(offset >> 24)};
  line_rows_.insert(line_rows_.end(), row, row + sizeof row);
  ++table.count;
}

void Hll_Unit::add_public(uint32_t address, std::string_view name) {
  const Section_Place *section = sections_.find(address);
  if (section == nullptr)
    return;
  put32(publics_, address - section->address);
  put16(publics_, section->number);
  put16(publics_, 0);
  // The reader drops one leading underscore, as of a C name's decoration.
  std::string decorated = "_";
  decorated.append(name);
  put_name(publics_, decorated);
}

// Splits the range at section ends: 0x20 bytes from 0x1FF0, with sections of 0x1000 bytes at
// 0x1000 and 0x2000, become two pieces of 0x10. At the first address outside the sections the rest
// is dropped.
void Hll_Unit::add_range(uint32_t address, uint32_t size) {
  while (size != 0) {
    const Section_Place *section = sections_.find(address);
    if (section == nullptr)
      return;
    uint32_t room = section->address + section->size - address;
    uint32_t piece = std::min(size, room);
    Range range{section->number, address - section->address, piece};
    // A range that continues the last one joins it.
    if (!ranges_.empty() && ranges_.back().section == range.section &&
        ranges_.back().offset + ranges_.back().size == range.offset)
      ranges_.back().size += piece;
    else
      ranges_.push_back(range);
    address += piece;
    size -= piece;
  }
}

void Hll_Unit::add_empty_range(uint32_t address) {
  if (const Section_Place *section = sections_.find(address))
    ranges_.push_back(Range{section->number, address - section->address, 0});
}

Bytes Hll_Unit::file_table() const {
  Bytes block(8, 0);
  put32(block, static_cast<uint32_t>(files_.size()));
  for (const std::string &file : files_)
    put_name(block, file);
  Bytes out;
  put16(out, 0);
  put8(out, file_name_kind);
  put8(out, 0);
  put32(out, 0);
  put32(out, static_cast<uint32_t>(block.size()));
  append(out, block);
  return out;
}

Bytes Hll_Unit::module_record() const {
  Bytes out;
  Range first = ranges_.empty() ? Range{0, 0, 0} : ranges_.front();
  put16(out, first.section);
  put32(out, first.offset);
  put32(out, first.size);
  put32(out, 0);
  // Counts the first range, given above, and those after the name. The cap matches the loop below,
  // which stops at 0xFFFF, so the count agrees with the ranges written.
  put16(out, static_cast<uint16_t>(std::min<size_t>(ranges_.size(), 0xFFFF)));
  put16(out, style_hl);
  put8(out, 0);
  put8(out, hll_level);
  // Level 6 names: one length byte below 0x80, else four big-endian bytes.
  if (name_.size() < 0x80) {
    put8(out, static_cast<uint8_t>(name_.size()));
  } else {
    uint32_t size = static_cast<uint32_t>(name_.size()) | 0x80000000u;
    for (int shift = 24; shift >= 0; shift -= 8)
      put8(out, static_cast<uint8_t>(size >> shift));
  }
  out.insert(out.end(), name_.begin(), name_.end());
  for (size_t i = 1; i < ranges_.size() && i < 0xFFFF; ++i) {
    put16(out, ranges_[i].section);
    put32(out, ranges_[i].offset);
    put32(out, ranges_[i].size);
  }
  return out;
}

Hll_Subsections Hll_Unit::finish() {
  Hll_Subsections out;
  out.module = module_record();
  out.publics = std::move(publics_);
  out.type_records = std::move(type_records_);
  out.types = std::move(types_);
  out.symbols = std::move(symbols_);
  out.lines = file_table();
  constexpr size_t row_size = 10;
  out.lines.reserve(out.lines.size() + tables_.size() * 12 + line_rows_.size());
  for (const Line_Table &table : tables_) {
    put16(out.lines, 0);
    put8(out.lines, address_line_kind);
    put8(out.lines, 0);
    put16(out.lines, static_cast<uint16_t>(table.count));
    put16(out.lines, 0);
    put32(out.lines, table.address);
    const auto rows = line_rows_.begin() + static_cast<ptrdiff_t>(table.entries);
    out.lines.insert(out.lines.end(), rows, rows + static_cast<ptrdiff_t>(table.count * row_size));
  }
  types_.clear();
  type_records_.clear();
  tables_.clear();
  line_rows_.clear();
  return out;
}

} // namespace dbgtwin
