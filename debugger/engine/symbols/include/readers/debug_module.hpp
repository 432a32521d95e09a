// One module of an image: a compilation unit described by debug data, or a
// gap module over code that no unit covers.
#pragma once

#include "cul/cul_list.hpp"
#include "images/publics_source.hpp"
#include "readers/debug_records.hpp"
#include "readers/language_handler.hpp"

#include <istring.hpp>

#include <cstdint>
#include <memory>
#include <vector>

class Debug_Reader;
class Executable_Image;
class Image_File;
class Public_Symbol_Node;
class Symbol_Node;

class Debug_Module : public Publics_Source {
public:
  Debug_Module(Executable_Image *image, const Language_Handler_List *handlers);
  Debug_Module(const Debug_Module &) = delete;
  Debug_Module &operator=(const Debug_Module &) = delete;
  ~Debug_Module() override;

  virtual IString &copy_file_name(IString &result) = 0;
  virtual const IString &file_name() = 0;
  virtual IString &copy_module_name(IString &result) = 0;
  virtual const IString &module_name() = 0;
  virtual uint32_t has_debug_data() = 0;
  virtual Debug_Reader *choose_reader() = 0;
  // 1 here; a module with a reader destroys it and answers 0.
  virtual uint32_t release_reader();
  // The reader's procedure entries, else the code publics.
  virtual CUL_Pointer_List<Entry_Record> &entries();
  CUL_Pointer_List<Entry_Record> &publics() override = 0;
  virtual Symbol_Node *first_public_node();
  virtual CUL_Pointer_List<Segment_Range> &segment_ranges() = 0;
  virtual Language_Handler *evaluator();

  const Segment_Range *find_range(uint32_t section_number, uint32_t offset);
  const Segment_Range *range_holding(const Image_Section *section, uint32_t offset);
  void publics_named(CUL_Pointer_List<Entry_Record> &out, const IString &name);
  Entry_Record *public_at(uint32_t section_number, uint32_t offset);
  void publics_of_kind(CUL_Pointer_List<Entry_Record> &out, uint8_t mask);
  Entry_Record *find_symbol_at(uint32_t section_number, uint32_t offset);
  Entry_Record *entry_holding(const Image_Section *section, uint32_t offset);
  // The entry of the greatest start not above the offset; the later of equal starts.
  Entry_Record *nearest_entry(uint32_t section_number, uint32_t offset);
  // The entry that holds the first byte past the prologue of ENTRY, with that prologue in
  // EXTENT; null where the reader knows no prologue there.
  Entry_Record *entry_past_prologue(const Entry_Record &entry, Code_Range &extent);

  Executable_Image *image() const { return image_; }
  Image_File *image_file() const { return file_; }
  const Language_Handler_List *language_handlers() const { return handlers_; }
  // Changes each time the reader goes: what was kept of its records is stale then,
  // even where a new reader lands at the old one's address.
  uint32_t reader_generation() const { return reader_generation_; }

protected:
  // Drops what was made from the publics and entries of a reader that goes.
  void forget_reader_records();

private:
  void free_public_nodes();

  const Language_Handler_List *handlers_;
  Executable_Image *image_;
  Image_File *file_;
  Public_Symbol_Node *public_nodes_ = nullptr;
  CUL_Pointer_List<Entry_Record> code_publics_;
  uint32_t reader_generation_ = 0;
};

// Code of one section that no debug unit covers.
class Code_Gap_Module : public Debug_Module {
public:
  Code_Gap_Module(Executable_Image *image, const IString &name,
                  std::vector<std::unique_ptr<Segment_Range>> ranges);
  ~Code_Gap_Module() override;

  IString &copy_file_name(IString &result) override { return result = name_; }
  const IString &file_name() override { return name_; }
  IString &copy_module_name(IString &result) override { return result = name_; }
  const IString &module_name() override { return name_; }
  uint32_t has_debug_data() override { return 0; }
  Debug_Reader *choose_reader() override { return nullptr; }
  // All the image's publics when it is the image's only module, else those in its ranges.
  CUL_Pointer_List<Entry_Record> &publics() override;
  CUL_Pointer_List<Segment_Range> &segment_ranges() override { return ranges_; }

private:
  CUL_Pointer_List<Entry_Record> publics_;
  bool built_ = false;
  IString name_;
  CUL_Pointer_List<Segment_Range> ranges_;
  std::vector<std::unique_ptr<Segment_Range>> range_store_;
};
