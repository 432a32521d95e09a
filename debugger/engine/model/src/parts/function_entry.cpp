#include "model/parts/function_entry.hpp"

Function_Entry::Function_Entry(uint32_t number, std::unique_ptr<Entry_Function> function,
                               EPDC_Part *part, Part_Places &places)
    : number_(number), function_(std::move(function)), part_(part), places_(places) {
  uint32_t address = 0;
  if (code_unit(address))
    entry_.disassembly_line = places_.exact_listing_line(address);
}

bool Function_Entry::code_unit(uint32_t &address) {
  if (!found_ && function_->debuggee_address(false, start_)) {
    found_ = true;
    end_ = uint64_t{start_} + function_->size();
  }
  address = start_;
  return found_;
}

bool Function_Entry::contains(uint32_t address) {
  uint32_t start = 0;
  return code_unit(start) && address >= start && address < end_;
}

void Function_Entry::set_view_lines(Location_Record &record, uint32_t address) {
  record.disassembly_line = places_.exact_listing_line(address);
  uint32_t line = 0;
  if (record.file != 0 && places_.view_line_of(record.file, address, line))
    record.mixed_line = line;
}

Location_Record Function_Entry::location_record() {
  if (entry_.part != 0 || places_.part_identifier() == 0)
    return entry_;
  places_.load();
  entry_.part = places_.part_identifier();
  entry_.module_word = places_.module_identifier();
  uint32_t file = 0, line = 0;
  if (function_->source_place(false, file, line)) {
    entry_.file = file;
    entry_.source_line = line;
  }
  uint32_t address = 0;
  if (code_unit(address))
    set_view_lines(entry_, address);
  return entry_;
}

Location_Record Function_Entry::debug_start_record() {
  if (debug_start_.part == 0) {
    debug_start_ = location_record();
    debug_start_.owner = 0;
  }
  uint32_t file = 0, line = 0;
  if (function_->source_place(true, file, line))
    debug_start_.source_line = line;
  uint32_t address = 0;
  if (function_->debuggee_address(true, address))
    set_view_lines(debug_start_, address);
  return debug_start_;
}
