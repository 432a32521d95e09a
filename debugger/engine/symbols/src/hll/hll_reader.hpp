// The reader of one compilation unit in the HLL debug format.
#pragma once

#include "hll_fields.hpp"
#include "readers/debug_reader.hpp"
#include "readers/reader_maker.hpp"
#include "readers/record_holder.hpp"
#include "region_bytes.hpp"

#include <memory>
#include <optional>
#include <vector>

class Debug_Info;
struct Base_Class_Type;
struct Nested_Type;
class Debug_Module;
class File_Region;
class Image_File;

// The fields of a procedure-like symbol record (codes 0x01, 0x0F, 0x1A, 0x1D, 0x35).
struct HLL_Procedure_Fields {
  uint32_t offset = 0;
  uint32_t type = 0;       // function type for 0x1A
  uint32_t class_type = 0; // 0x1A only
  uint32_t length = 0;
  uint16_t prologue_length = 0;
  uint32_t body_length = 0;
  uint8_t proc_flags = 0;
  uint8_t proc_byte = 0;
  uint16_t extra = 0;
  const char *name = nullptr;
};

class HLL_Reader : public Debug_Reader {
public:
  explicit HLL_Reader(const Reader_Arguments &arguments);
  ~HLL_Reader() override;

  // Every procedure record of the unit, nested ones included, read from the
  // subsection (never from the scopes read so far).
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
  bool names_are_programs() override;
  uint32_t publics(CUL_Pointer_List<Entry_Record> &out, const Section_List &sections) override;
  CUL_Pointer_List<Line_Record> &line_records() override;
  CUL_Pointer_List<Segment_Range> &address_ranges() override;
  // The line of the address as a debugger finds it: from every row of the
  // line table where the twin gives them (optimised code), else from the
  // rows that begin statements.
  void address_lines(CUL_Pointer_List<Line_Record> &out, const Section_Address &address) override;
  bool line_span_at(const Section_Address &address, Line_Span &out) override;

  uint16_t level() const { return level_; }
  // Reads a procedure-like record's fields after its code; true when the
  // record ends exactly after its name.
  bool read_procedure(uint8_t code, HLL_Cursor &cursor, HLL_Procedure_Fields &out);

private:
  // The bytes of a region and their count, loaded on demand.
  using Bytes_View = Region_Bytes;
  Bytes_View bytes_of(File_Region *region);
  static void give_back(File_Region *region);

  void display_forms(const char *name, const char *&first, const char *&second);
  // The first piece of the function whose further piece the procedure record
  // before POSITION is (its procedure_piece record there, after its signature).
  std::optional<uint32_t> piece_of_at(const Bytes_View &view, uint32_t position);
  // The name of the function-signature record at POSITION, which gives the
  // procedure record before it its display name; null when there is none.
  const char *signature_at(const Bytes_View &view, uint32_t position);
  // Where the inlined call CALL is entered, from the inlined-entry record at
  // POSITION when there is one.
  void read_inlined_entry(const Bytes_View &view, uint32_t position, Block_Record &call);
  const char *pool_text(const IString &text);
  // {section number, offset} of a flat address through the image's sections; {0, 0} outside all.
  void map_flat(uint32_t address, uint32_t &section, uint32_t &offset);
  uint32_t first_range_section();
  const Section_List &image_sections();

  // Lines and source files.
  void read_source_files(bool all);
  void build_nodes();
  void read_line_tables();
  uint32_t find_file_names(const Bytes_View &view);
  void read_entries(const Bytes_View &view, uint32_t &cursor, uint32_t section, uint32_t base,
                    bool any_range, uint32_t count, uint32_t entry_size, uint8_t kind);

  // Symbols.
  void walk_entries(const Section_List &sections);
  Type_Ref type_ref(uint32_t index);
  void read_address(HLL_Cursor &cursor, uint32_t current, uint32_t &segment, uint32_t &offset);
  template <class Record>
  Reader_Symbol_Node *make_node(const Record &record, uint32_t position, bool scope);
  // The node of a record at depth 0, or null when the record is rejected.
  Reader_Symbol_Node *build_symbol(uint8_t code, HLL_Cursor &cursor, uint32_t position,
                                   uint32_t segment);
  Reader_Symbol_Node *find_symbol(Reader_Symbol_Node *start, uint32_t position);
  void link_pending(Reader_Symbol_Node *start);
  void match_member_function(Reader_Symbol_Node *method);

  // Types.
  bool find_type_record(const Bytes_View &view, uint32_t index, uint32_t &offset);
  Type_Record_Holder *read_type(uint32_t index);
  std::unique_ptr<Type_Record_Holder> build_type(uint8_t code, HLL_Cursor &cursor);
  std::unique_ptr<Type_Record_Holder> build_list(HLL_Cursor &cursor);
  void fix_base_class(Base_Class_Type &base);
  void qualify(Nested_Type &nested);

public:
  // The record a reference names; none for a primitive index or an unreadable record.
  void *resolve(const Type_Ref &ref);
  // A class's display name or a nested type's qualified name; none for other kinds.
  const char *type_name(const Type_Ref &ref);
  size_t type_sample_count() const { return type_samples_.size(); }
  uint32_t type_sample_stride() const { return type_stride_; }

private:
  enum Flag : uint32_t {
    language_known = 0x1,
    all_files_read = 0x2,
    all_nodes_built = 0x4,
    lines_built = 0x8,
    entries_built = 0x10,
    first_file_read = 0x20,
    primary_built = 0x40,
    linking = 0x80,
    publics_read = 0x100,
  };
  bool has(Flag flag) const { return (flags_ & flag) != 0; }

  Image_File *file_;
  Debug_Info *unit_;
  uint16_t level_;
  bool refused_; // a level this reader does not know
  File_Region *symbols_;
  File_Region *types_;
  File_Region *lines_;
  File_Region *publics_region_;
  HLL_String_Pool pool_;
  HLL_Fields fields_;
  uint8_t language_ = 0;
  bool programs_names_ = false; // read with the language
  Debug_Info *companion_;
  std::unique_ptr<Reader_Type_Table> own_types_;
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
  // Whether the walk under way has passed an 0xFF record; set at the start of
  // each walk from where the unit's first 0xFF record lies.
  bool flat_ = false;
  bool flat_before(const Bytes_View &view, uint32_t position);
  uint32_t first_flat_ = 0;
  bool first_flat_known_ = false;
  // Offsets of every stride-th type record, 256 at most.
  std::vector<uint32_t> type_samples_;
  uint32_t type_stride_ = 1;
  bool type_index_built_ = false;
  uint32_t qualify_depth_ = 0;
  // Records named by position, and the nodes that name them, until the next linking pass.
  std::vector<std::pair<uint32_t, Reader_Symbol_Node *>> pending_;

  // Every row of the line table, by section and offset, read on first use.
  struct Line_Row {
    Line_Record record; // line 0: the end of a sequence
    uint32_t section = 0;
    bool statement = false;
  };
  void read_line_rows();
  // The row a debugger takes for the address: the last at the greatest
  // address not above it, or the one before it at that address that begins
  // a statement when the last does not; end when none holds the address.
  std::vector<Line_Row>::const_iterator row_at(const Section_Address &address);
  std::vector<Line_Row> line_rows_;
  bool line_rows_read_ = false;
};
