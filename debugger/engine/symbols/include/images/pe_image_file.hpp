// The image file of a PE module: checks the signatures and makes the module's
// image once, gives its time stamp and tells system modules apart.
#pragma once

#include "images/image_file.hpp"
#include "images/time_stamp.hpp"

#include <ctime>

class File_Time_Stamp : public Time_Stamp {
public:
  // Broken down in local time; no fields when that fails.
  explicit File_Time_Stamp(std::time_t time);
  ~File_Time_Stamp() override;

  uint32_t month() const override;
  uint32_t day() const override;
  uint32_t year() const override;
  uint32_t hour() const override;
  uint32_t minute() const override;
  uint32_t second() const override;
  uint32_t hundredths() const override { return 0; }
  bool equal(const Time_Stamp &other) const override;
  bool not_equal(const Time_Stamp &other) const override { return !equal(other); }
  bool less(const Time_Stamp &other) const override;
  bool greater(const Time_Stamp &other) const override { return !less_or_equal(other); }
  bool less_or_equal(const Time_Stamp &other) const override { return less(other) || equal(other); }
  bool greater_or_equal(const Time_Stamp &other) const override { return !less(other); }

private:
  std::time_t time_;
  bool broken_down_ = false;
  std::tm fields_{};
};

class PE_Image_File : public Image_File {
public:
  // A stream handed in is used for the life of the file.
  PE_Image_File(const IString &name, std::FILE *stream, const IString &library_name,
                CUL_OS_Services *owner, const Language_Handler_List *handlers);
  ~PE_Image_File() override;

  Time_Stamp *time_stamp() override;
  // The module's image; null for a file that is no PE image.
  Module_Image *module_image() override;
  uint32_t is_system_module() override;

  // e_lfanew + 4, once the "PE" signature was seen.
  uint32_t pe_header_offset() const { return pe_header_offset_; }

private:
  std::unique_ptr<Module_Image> image_;
  std::unique_ptr<File_Time_Stamp> time_stamp_;
  uint32_t pe_header_offset_ = 0;
};

// Whether a base name (any case) names a system module.
bool is_system_module_name(const IString &file_name);

// The module's own name from the export directory of an open file, upper-cased;
// the text is left unchanged when anything fails.
IString &read_export_name(void *file_handle, IString &name);
