// A part's source files and mixed views, as the part change items read them.
#pragma once

#include <istring.hpp>

#include <cstdint>
#include <vector>

class EPDC_File {
public:
  virtual ~EPDC_File() = default;
  virtual uint32_t line_width() = 0;
  virtual uint32_t first_line() = 0;
  virtual uint32_t line_count() = 0;
  virtual uint8_t flags() = 0;
  virtual const IString &path() = 0;
  // The name the source-file object records.
  virtual const IString &recorded_name() = 0;
};

class EPDC_View {
public:
  virtual ~EPDC_View() = default;
  virtual uint32_t line_width() = 0;
  virtual uint32_t first_line() = 0;
  virtual uint32_t line_count() = 0;
  virtual uint8_t flags() = 0;
};

// What a part's change item shows of its contents; a part that is not one
// of these shows none.
class EPDC_Part_Contents {
public:
  virtual ~EPDC_Part_Contents() = default;
  virtual uint8_t language() = 0;
  // The first (0) or second (1) name of the unit texts; none without them.
  virtual const IString *unit_name(uint32_t which) = 0;
  virtual std::vector<EPDC_File *> source_files() = 0;
  // One mixed view per source file, in file order.
  virtual std::vector<EPDC_View *> mixed_views() = 0;
  virtual uint32_t listing_line_count() = 0;
};
