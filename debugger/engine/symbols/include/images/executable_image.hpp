// The engine's model of one executable file: sections, debug modules (with gap
// modules for code no debug module covers) and public symbols.
#pragma once

#include "cul/cul_list.hpp"
#include "images/publics_source.hpp"
#include "readers/debug_records.hpp"
#include "readers/language_handler.hpp"

#include <istring.hpp>

#include <cstdint>
#include <memory>
#include <vector>

class Code_Gap_Module;
class Debug_Module;
class Image_File;
class Module_Address;

class Executable_Image : public Publics_Source {
public:
  Executable_Image(Image_File *file, const Language_Handler_List *handlers);
  Executable_Image(const Executable_Image &) = delete;
  Executable_Image &operator=(const Executable_Image &) = delete;
  ~Executable_Image() override;

  // The code public of the source whose stored name is "main", else "MAIN".
  virtual Entry_Record *entry_symbol(Publics_Source &source);
  virtual uint32_t is_debug_stripped();
  virtual uint32_t is_dll();
  // The debug modules, then one gap module per uncovered part of each code section.
  virtual CUL_Pointer_List<Debug_Module> &modules();
  virtual Image_Section *section_by_number(uint32_t number);
  virtual Section_List &sections();
  virtual Image_Section *data_section();
  virtual const Module_Address *section_start(uint32_t number);
  virtual CUL_Pointer_List<Entry_Record> &exports();
  virtual void fill_unit_ranges(Debug_Module *unit, CUL_Pointer_List<Segment_Range> &ranges);
  virtual uint32_t unit_publics(CUL_Pointer_List<Entry_Record> &out, Debug_Module *unit);
  virtual uint32_t fills_gaps();
  virtual CUL_Pointer_List<Debug_Module> &debug_units();

  // The exports stand in the publics' place.
  CUL_Pointer_List<Entry_Record> &publics() override { return exports(); }

  Image_File *image_file() const { return file_; }
  const Module_Address *entry_point() const { return entry_point_.get(); }
  const Language_Handler_List *language_handlers() const { return handlers_; }
  void find_symbols(CUL_Pointer_List<Entry_Record> &out, const IString &name, bool case_sensitive,
                    uint8_t mask);
  void find_symbols_in_units(CUL_Pointer_List<Entry_Record> &out, const IString &name,
                             bool case_sensitive, uint8_t mask);
  Debug_Module *module_at(uint32_t section_number, uint32_t offset);

protected:
  // Takes over a section the derived image made.
  void add_section(std::unique_ptr<Image_Section> section);
  void set_entry_point(std::unique_ptr<Module_Address> address);

private:
  struct Piece {
    uint32_t start;
    uint32_t length;
  };
  struct Uncovered {
    const Image_Section *section;
    std::vector<Piece> pieces;
  };
  std::vector<Uncovered> uncovered_code();
  static void remove_range(std::vector<Uncovered> &chain, const Segment_Range &range,
                           size_t &last_node);
  void make_gap_modules(const std::vector<Uncovered> &chain);
  static void match_publics(CUL_Pointer_List<Entry_Record> &out,
                            CUL_Pointer_List<Entry_Record> &publics, const IString &name,
                            bool case_sensitive, uint8_t mask);

  Image_File *file_;
  Section_List sections_;
  std::vector<std::unique_ptr<Image_Section>> section_store_;
  const Language_Handler_List *handlers_;
  std::unique_ptr<Module_Address> entry_point_;
  CUL_Pointer_List<Debug_Module> modules_;
  std::vector<std::unique_ptr<Code_Gap_Module>> gap_modules_;
};
