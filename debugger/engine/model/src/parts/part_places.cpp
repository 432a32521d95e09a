#include "model/parts/part_places.hpp"

namespace part_places {

namespace {

Location_Record start(Part_Places &part, uint32_t file) {
  part.load();
  Location_Record record;
  record.part = part.part_identifier();
  record.module_word = part.module_identifier();
  record.file = file;
  return record;
}

void set_mixed_line(Part_Places &part, Location_Record &record, uint32_t view, uint32_t address) {
  uint32_t line = 0;
  if (part.view_line_of(view, address, line))
    record.mixed_line = line;
}

} // namespace

Location_Record location_record(Part_Places &part, uint32_t kind, uint32_t n, uint32_t value) {
  Location_Record record = start(part, n);
  uint32_t address = 0;
  if (kind == Part_Places::source_view) {
    record.source_line = value;
    if (part.first_code_address(n, value, address)) {
      record.disassembly_line = part.exact_listing_line(address);
      set_mixed_line(part, record, n, address);
    }
  } else if (kind == Part_Places::disassembly_view) {
    record.file = 0;
    record.disassembly_line = value;
    if (part.listing_address(value, address)) {
      uint32_t file = 0, line = 0;
      if (part.has_debug_info() && part.source_line_at(address, file, line)) {
        record.source_line = line;
        record.file = file;
      }
      if (record.file != 0)
        set_mixed_line(part, record, record.file, address);
    }
  } else {
    record.mixed_line = value;
    record.source_line = 1;
    record.disassembly_line = 1;
    if (part.view_address(n, value, address)) {
      record.disassembly_line = part.exact_listing_line(address);
      uint32_t file = 0, line = 0;
      if (part.source_line_at(address, file, line))
        record.source_line = line;
    }
  }
  return record;
}

Location_Record location_record_of_line(Part_Places &part, uint32_t file, uint32_t line,
                                        const std::vector<uint32_t> &addresses) {
  Location_Record record = start(part, file);
  record.source_line = line;
  if (addresses.size() == 1) {
    record.disassembly_line = part.exact_listing_line(addresses.front());
    if (file != 0)
      set_mixed_line(part, record, file, addresses.front());
  }
  return record;
}

} // namespace part_places
