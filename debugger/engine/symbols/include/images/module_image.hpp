// A PE32 module's image: sections, entry point, exports and where its debug
// data lies; the debug units are read from the data's directory on first use.
#pragma once

#include "images/executable_image.hpp"
#include "readers/codeview_globals.hpp"
#include "readers/program_tables.hpp"

#include <array>
#include <memory>
#include <vector>

class Debug_Info;
class Module_Address;
class PE_Image_File;

class Module_Image : public Executable_Image {
public:
  // Reads the headers; the file has been checked for "MZ" and "PE".
  Module_Image(PE_Image_File *file, const Language_Handler_List *handlers);
  ~Module_Image() override;

  // The first code public named "WinMain", else "main", else "MAIN".
  Entry_Record *entry_symbol(Publics_Source &source) override;
  uint32_t is_debug_stripped() override { return debug_stripped_; }
  uint32_t is_dll() override { return dll_; }
  Image_Section *data_section() override { return data_section_; }
  const Module_Address *section_start(uint32_t number) override;
  CUL_Pointer_List<Entry_Record> &exports() override;
  void fill_unit_ranges(Debug_Module *, CUL_Pointer_List<Segment_Range> &) override {}
  uint32_t unit_publics(CUL_Pointer_List<Entry_Record> &out, Debug_Module *unit) override;
  CUL_Pointer_List<Debug_Module> &debug_units() override;

  Image_Section *section_of_rva(uint32_t rva);
  // "NB" and the two digits as they stand ("09" is 0x3930); 0 without debug data.
  uint16_t signature_digits() const { return signature_[1]; }
  // 0 without debug data; bit 31 set addresses the companion file.
  uint32_t debug_base() const { return debug_base_; }
  CodeView_Globals *codeview_globals() const { return globals_.get(); }
  // The twin's tables of the program as a whole (its call frames, its
  // functions' names); empty ones when the debug data has none.
  Program_Tables &program_tables() {
    debug_units();
    return program_tables_;
  }
  uint32_t image_base() const { return image_base_; }

private:
  void scan_section(uint32_t number);
  void find_debug_data(const Image_Section &section);
  uint32_t follow_companion(uint32_t position, uint8_t (&signature)[8]);
  void read_separate_debug_file();
  void locate_exports(uint32_t number_of_sections, uint32_t export_rva);
  void build_exports();
  bool read_units();

  PE_Image_File *pe_file_;
  uint32_t entry_rva_ = 0;
  uint32_t section_table_position_ = 0;
  std::vector<std::unique_ptr<Debug_Info>> unit_store_;
  CUL_Pointer_List<Debug_Module> units_;
  std::array<uint16_t, 2> signature_{};
  uint32_t debug_base_ = 0;
  bool units_read_ = false; // the directory is read once, with units or without
  Image_Section *data_section_ = nullptr;
  uint32_t export_directory_position_ = 0;
  uint32_t export_section_header_position_ = 0;
  CUL_Pointer_List<Entry_Record> exports_;
  std::vector<std::unique_ptr<Entry_Record>> export_store_;
  uint32_t image_base_ = 0;
  uint32_t dll_ = 0;
  uint32_t debug_stripped_ = 0;
  std::vector<std::unique_ptr<Module_Address>> section_starts_;
  uint32_t code_section_rva_ = 0;
  uint32_t debug_directory_rva_ = 0;
  uint32_t debug_directory_size_ = 0;
  std::unique_ptr<CodeView_Globals> globals_;
  Program_Tables program_tables_;
};
