// The seven-word location record of a place in one of a part's three views,
// worked out over what the part knows of its code and views.
#pragma once

#include "model/locations/location_record.hpp"

#include <cstdint>
#include <vector>

class Part_Places {
public:
  // View kinds of a location record.
  enum : uint32_t { source_view = 1, disassembly_view = 2, mixed_view = 3 };

  virtual ~Part_Places() = default;
  // Loads the part's contents when they are not loaded.
  virtual void load() = 0;
  virtual uint32_t part_identifier() = 0;
  virtual uint32_t module_identifier() = 0;
  virtual bool has_debug_info() = 0;
  // The first code address of the line of source file FILE; false without
  // that file or without code for the line.
  virtual bool first_code_address(uint32_t file, uint32_t line, uint32_t &address) = 0;
  virtual bool listing_address(uint32_t listing_line, uint32_t &address) = 0;
  // The listing line of the instruction starting at the address; 0 when none.
  virtual uint32_t exact_listing_line(uint32_t address) = 0;
  // The first source line of the code at the address, and the number of its
  // file among the part's files (0 when none); false without one.
  virtual bool source_line_at(uint32_t address, uint32_t &file, uint32_t &line) = 0;
  // The line of mixed view VIEW at the instruction; false without that view.
  virtual bool view_line_of(uint32_t view, uint32_t address, uint32_t &line) = 0;
  // The address of a line of mixed view VIEW; false without that view or address.
  virtual bool view_address(uint32_t view, uint32_t view_line, uint32_t &address) = 0;
};

namespace part_places {

// KIND 1: N is a file, VALUE a source line; 2: VALUE is a listing line; any
// other kind: N is a view, VALUE a mixed-view line.
Location_Record location_record(Part_Places &part, uint32_t kind, uint32_t n, uint32_t value);
// A line of the part's file FILE whose code lies at ADDRESSES: the listing
// and view lines are given only for exactly one address.
Location_Record location_record_of_line(Part_Places &part, uint32_t file, uint32_t line,
                                        const std::vector<uint32_t> &addresses);

} // namespace part_places
