// A program module's view of its image's units: one compile unit per unit,
// made on first use, with the unit's ranges, and one record per section.
#pragma once

#include "cul/cul_list.hpp"
#include "cul/unsigned_bits.hpp"
#include "readers/debug_records.hpp"

#include <istring.hpp>

#include <cstdint>
#include <memory>
#include <vector>

class Compile_Unit;
class Debug_Module;
class Executable_Image;
class Image_File;
class Module_Address;
class Module_Unit_Table;

class Module_Section {
public:
  Module_Section(Module_Unit_Table *table, const Image_Section *section)
      : table_(table), section_(section) {}

  Module_Unit_Table *table() const { return table_; }
  const Image_Section *section() const { return section_; }

private:
  Module_Unit_Table *table_;
  const Image_Section *section_;
};

// One segment range of a compile unit's unit.
class Unit_Range {
public:
  Unit_Range(const Segment_Range *segment_range, Compile_Unit *compile_unit);

  // The table's record of the range's section, or null.
  Module_Section *section() const;
  // At or after start, before end, in the range's section and of the table's image.
  uint32_t holds(const Module_Address &address) const;

  const Segment_Range *segment_range() const { return segment_range_; }
  Compile_Unit *compile_unit() const { return compile_unit_; }
  const Unsigned_Bits &length() const { return length_; }
  const Unsigned_Bits &start() const { return start_; }
  const Unsigned_Bits &end() const { return end_; }

private:
  const Segment_Range *segment_range_;
  Compile_Unit *compile_unit_;
  Unsigned_Bits length_;
  Unsigned_Bits start_;
  Unsigned_Bits end_;
};

class Compile_Unit {
public:
  Compile_Unit(Debug_Module *unit, Module_Unit_Table *table) : table_(table), unit_(unit) {}
  Compile_Unit(const Compile_Unit &) = delete;
  Compile_Unit &operator=(const Compile_Unit &) = delete;

  // Built while empty: a unit without ranges is asked again on the next call.
  const std::vector<std::unique_ptr<Unit_Range>> &ranges();
  // A public in a section whose kind shares a bit with the mask; exact 0
  // compares upper-cased shown names, else the shown name or the stored name.
  uint32_t has_symbol(const IString &name, uint32_t exact, uint32_t mask);

  Module_Unit_Table *table() const { return table_; }
  Debug_Module *unit() const { return unit_; }

private:
  Module_Unit_Table *table_;
  Debug_Module *unit_;
  std::vector<std::unique_ptr<Unit_Range>> ranges_;
};

class Module_Unit_Table {
public:
  // Takes the image file; the image belongs to it.
  Module_Unit_Table(std::unique_ptr<Image_File> file, Executable_Image *image);
  Module_Unit_Table(const Module_Unit_Table &) = delete;
  Module_Unit_Table &operator=(const Module_Unit_Table &) = delete;
  ~Module_Unit_Table();

  void fill_unit_slots();
  // Made on first use; null for a unit not of the image.
  Compile_Unit *unit_for(Debug_Module *unit);
  const std::vector<std::unique_ptr<Module_Section>> &sections();
  Module_Section *section_by_number(uint32_t number);
  // The offset of a public of the first unit of that file name that has it; 0 when none.
  Unsigned_Bits symbol_offset(const IString &unit_name, const IString &symbol_name);

  Executable_Image *image() const { return image_; }
  Image_File *file() const { return file_.get(); }
  CUL_Pointer_List<Debug_Module> &units() const { return *units_; }
  const std::vector<std::unique_ptr<Compile_Unit>> &compile_units() const { return compile_units_; }

private:
  Executable_Image *image_;
  std::unique_ptr<Image_File> file_;
  CUL_Pointer_List<Debug_Module> *units_;
  std::vector<std::unique_ptr<Compile_Unit>> compile_units_;
  std::vector<std::unique_ptr<Module_Section>> sections_;
};
