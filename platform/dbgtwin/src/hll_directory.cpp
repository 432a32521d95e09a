#include "hll_directory.hpp"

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

Hll_Directory::Hll_Directory() : bytes_{'N', 'B', '0', '4', 0, 0, 0, 0} {}

void Hll_Directory::add(uint16_t type, const Bytes &data) {
  if (data.empty())
    return;
  entries_.push_back(Entry{type, units_, static_cast<uint32_t>(bytes_.size()),
                           static_cast<uint32_t>(data.size())});
  append(bytes_, data);
  while (bytes_.size() % 4 != 0)
    bytes_.push_back(0);
}

bool Hll_Directory::add_unit(Hll_Subsections unit) {
  if (units_ == 0xFFFF)
    return false;
  ++units_;
  add(module_type, unit.module);
  add(publics_type, unit.publics);
  add(types_type, unit.types);
  add(symbols_type, unit.symbols);
  add(lines_type, unit.lines);
  return true;
}

Bytes Hll_Directory::finish() {
  set32(bytes_, 4, static_cast<uint32_t>(bytes_.size()));
  put16(bytes_, directory_header_size);
  put16(bytes_, directory_entry_size);
  put32(bytes_, static_cast<uint32_t>(entries_.size()));
  for (const Entry &entry : entries_) {
    put16(bytes_, entry.type);
    put16(bytes_, entry.module);
    put32(bytes_, entry.offset);
    put32(bytes_, entry.size);
  }
  return std::move(bytes_);
}

} // namespace dbgtwin
