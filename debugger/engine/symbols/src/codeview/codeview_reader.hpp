// The reader of one module of CodeView debug data ("NB08", "NB09", "NB11", "NB00").
#pragma once

#include "hll/hll_fields.hpp"
#include "readers/debug_reader.hpp"
#include "readers/reader_maker.hpp"
#include "readers/record_holder.hpp"
#include "region_bytes.hpp"

#include <memory>
#include <vector>

class Debug_Info;
class File_Region;
class Image_File;
class Module_Image;
struct CodeView_Globals;
struct Class_Type;

// A position in a byte range; every read is checked against the end, and a
// read that does not fit marks the cursor failed and answers 0.
struct CV_Cursor {
  const uint8_t *bytes = nullptr;
  uint64_t position = 0;
  uint64_t end = 0;
  bool failed = false;

  bool fits(uint64_t count) const { return !failed && position + count <= end; }
  uint8_t u8();
  uint16_t u16();
  uint32_t u32();
  void skip(uint64_t count);
  // A length byte and its characters; an empty text for a name of length 0.
  std::string name();
  // A numeric leaf; the value is sign-extended for the signed leaves.
  uint32_t numeric(bool *negative = nullptr);
};

class CodeView_Reader : public Debug_Reader {
public:
  explicit CodeView_Reader(const Reader_Arguments &arguments);
  ~CodeView_Reader() override;

  CUL_Pointer_List<Entry_Record> &entries(const Section_List &sections) override;
  Symbol_Node *global_symbols() override;
  Reader_Symbol_Node *read_symbols(Reader_Symbol_Node *node, uint32_t position) override;
  uint32_t reserved_query_4() override { return 0; }
  CUL_Pointer_List<Source_File> &source_files() override;
  const Source_Node *primary_source() override;
  CUL_Pointer_List<Source_Node> &source_file_nodes() override;
  Type_Record_Holder *type_at(uint32_t index) override;
  Reader_Type_Table *type_table() override;
  uint32_t reserved_query_19() override { return 0; }
  uint8_t language() override;
  uint32_t publics(CUL_Pointer_List<Entry_Record> &out, const Section_List &sections) override;
  CUL_Pointer_List<Line_Record> &line_records() override;
  CUL_Pointer_List<Segment_Range> &address_ranges() override;

  uint16_t version() const { return version_; }
  // A type reference from a CodeView type index (only its low 16 bits count).
  Type_Ref type_reference(uint32_t index);
  // The engine code of a CodeView primitive index.
  static uint32_t primitive_code(uint32_t index);

private:
  using Bytes_View = Region_Bytes;
  static Bytes_View bytes_of(File_Region *region);
  static void give_back(File_Region *region);

  // Names.
  struct Name_Forms {
    IString first, second, third;
  };
  Name_Forms name_forms(const std::string &name);
  const char *pool_text(const IString &text);
  const Entry_Record *public_at(uint32_t section, uint32_t offset);
  bool in_unit_ranges(uint32_t segment, uint32_t offset);
  uint32_t first_range_section();

  // Symbols.
  template <class Record>
  Reader_Symbol_Node *make_node(const Record &record, uint32_t position, bool scope);
  Reader_Symbol_Node *build_symbol(uint16_t code, CV_Cursor &cursor, uint32_t position,
                                   uint32_t segment);
  Reader_Symbol_Node *build_procedure(CV_Cursor &cursor, uint32_t position, uint32_t segment);
  Reader_Symbol_Node *build_static(CV_Cursor &cursor, uint32_t position);

  // Types.
  std::unique_ptr<Type_Record_Holder> build_type(uint32_t index, uint16_t leaf, CV_Cursor &cursor);
  bool store_type(uint32_t index, std::unique_ptr<Type_Record_Holder> entry);
  std::unique_ptr<Type_Record_Holder> build_class(uint32_t index, CV_Cursor &cursor);
  std::unique_ptr<Type_Record_Holder> build_structure(uint16_t leaf, CV_Cursor &cursor);
  std::unique_ptr<Type_Record_Holder> build_field_list(CV_Cursor &cursor, uint32_t form);
  void member_pass(CV_Cursor fields, void *first_element);
  void fix_class(uint32_t index, Class_Type &record);
  const char *global_name(const std::string &text);
  void *list_element(uint32_t size);
  bool method_list(uint32_t index, std::vector<uint32_t> &types);

  // Source files, lines and publics.
  void read_source_files(bool all);
  void build_source_nodes();
  void read_line_blocks();
  void read_line_block(const Bytes_View &view, uint64_t at, uint32_t file_index);
  void read_publics_nb00(const Section_List &sections);
  void read_global_publics(const Section_List &sections);
  void add_public(const std::string &name, uint32_t offset, uint16_t segment,
                  const Section_List &sections, bool drop_underscore);

  enum Flag : uint32_t {
    language_known = 0x1,
    all_files_read = 0x2,
    all_nodes_built = 0x4,
    lines_built = 0x8,
    entries_built = 0x10,
    first_file_read = 0x20,
    primary_built = 0x40,
    publics_read = 0x100,
  };
  bool has(Flag flag) const { return (flags_ & flag) != 0; }
  bool reads_lines() const;

  Image_File *file_;
  Debug_Info *unit_;
  Module_Image *image_ = nullptr;
  CodeView_Globals *globals_ = nullptr;
  uint16_t version_;
  File_Region *symbols_;
  File_Region *types_;
  File_Region *lines_;
  File_Region *publics_region_;
  HLL_String_Pool pool_;
  uint8_t language_ = 0;
  std::unique_ptr<Reader_Type_Table> own_types_;
  Reader_Type_Table *companion_types_ = nullptr;
  Reader_Symbol_Node *top_ = nullptr;
  uint32_t flags_ = 0;
  std::vector<std::unique_ptr<Source_File>> file_store_;
  CUL_Pointer_List<Source_File> files_;
  std::vector<std::unique_ptr<Source_Node>> node_store_;
  CUL_Pointer_List<Source_Node> nodes_;
  CUL_Pointer_List<Line_Record> lines_list_;
  std::vector<std::vector<Line_Record>> line_blocks_;
  std::vector<std::unique_ptr<Entry_Record>> entry_store_;
  CUL_Pointer_List<Entry_Record> entries_;
  std::vector<std::unique_ptr<Entry_Record>> public_store_;
  CUL_Pointer_List<Entry_Record> publics_;
  // Types being built, so a record that names itself cannot recurse.
  std::vector<uint32_t> building_;
  uint32_t type_depth_ = 0;
};
