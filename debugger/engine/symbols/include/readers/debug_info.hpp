// One compilation unit of an image's debug data.
#pragma once

#include "images/file_region.hpp"
#include "readers/debug_module.hpp"

#include <memory>
#include <vector>

// Keeps what an image has recorded about one compilation unit and hands it out through the general
// module interface. The image first sets the kind, version, module name, code ranges and data
// regions; queries come after that. The regions belong to this object, and their getters only lend
// pointers. The reader is made on demand and can be dropped again without touching the regions, so
// a later query can start from the same data.
class Module_Image;

class Debug_Info : public Debug_Module {
public:
  // A unit stays at none until set_kind is called; the value 1 has no name here.
  enum Kind : uint8_t { none = 0, codeview = 2, hll = 3 };

  Debug_Info(Module_Image *image, const Language_Handler_List *handlers);
  ~Debug_Info() override;

  IString &copy_file_name(IString &result) override;
  // The base name of the module name, made once.
  const IString &file_name() override;
  IString &copy_module_name(IString &result) override;
  const IString &module_name() override { return module_name_; }
  uint32_t has_debug_data() override;
  // The unit's reader, made on first use; null when there is nothing to read.
  Debug_Reader *choose_reader() override;
  uint32_t release_reader() override;
  CUL_Pointer_List<Entry_Record> &publics() override;
  CUL_Pointer_List<Segment_Range> &segment_ranges() override;
  Language_Handler *evaluator() override;

  uint8_t kind() const { return kind_; }
  uint16_t version() const { return version_; }
  File_Region *publics_region() const { return publics_region_.get(); }
  File_Region *symbols_region() const { return symbols_region_.get(); }
  File_Region *types_region() const { return types_region_.get(); }
  File_Region *lines_region() const { return lines_region_.get(); }
  // The twin's table of every line row (its own record), or null.
  File_Region *line_rows_region() const { return line_rows_region_.get(); }

  // Filled by the image from the unit's module record and subsections.
  void set_kind(uint8_t kind, uint16_t version) {
    kind_ = kind;
    version_ = version;
  }
  // Leaves file_name_made_ as it is, so the name must be set before file_name() first derives the
  // base name from it.
  void set_module_name(const IString &name) { module_name_ = name; }
  // Takes ownership of the range, which then lives as long as the unit.
  void add_range(std::unique_ptr<Segment_Range> range);
  // Setting a region again destroys the former one, so pointers lent by the getter go stale; the
  // other region setters work alike.
  void set_publics_region(std::unique_ptr<File_Region> region) {
    publics_region_ = std::move(region);
  }
  void set_symbols_region(std::unique_ptr<File_Region> region) {
    symbols_region_ = std::move(region);
  }
  void set_types_region(std::unique_ptr<File_Region> region) { types_region_ = std::move(region); }
  void set_lines_region(std::unique_ptr<File_Region> region) { lines_region_ = std::move(region); }
  void set_line_rows_region(std::unique_ptr<File_Region> region) {
    line_rows_region_ = std::move(region);
  }

private:
  // A null region and one of size 0 both count as absent, so callers need no null test first.
  static bool counts(const File_Region *region) {
    return region != nullptr && region->region_size() != 0;
  }
  // Both fields must match: kind 3 with version 2 passes, while kind 2 with version 2 does not.
  bool level_two_hll() const { return kind_ == hll && version_ == 2; }
  bool has_symbols_or_types() const;
  bool has_lines() const;
  Debug_Info *find_companion();

  Module_Image *module_image_;
  std::unique_ptr<Debug_Reader> reader_;
  IString module_name_;
  IString file_name_;
  // A separate flag, so that an empty base name also counts as made.
  bool file_name_made_ = false;
  CUL_Pointer_List<Segment_Range> ranges_;
  // Owns the ranges, while ranges_ is the list form that segment_ranges() can return by reference.
  std::vector<std::unique_ptr<Segment_Range>> range_store_;
  CUL_Pointer_List<Entry_Record> publics_;
  uint8_t kind_ = none;
  uint16_t version_ = 0;
  std::unique_ptr<File_Region> publics_region_;
  std::unique_ptr<File_Region> symbols_region_;
  std::unique_ptr<File_Region> types_region_;
  std::unique_ptr<File_Region> lines_region_;
  std::unique_ptr<File_Region> line_rows_region_;
};
