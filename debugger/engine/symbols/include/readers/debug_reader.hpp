// Common base of the debug-information readers: line and address indexes over
// the reader's line records, function entries and the language handler.
#pragma once

#include "cul/cul_list.hpp"
#include "readers/debug_records.hpp"
#include "readers/language_handler.hpp"

#include <cstdint>
#include <memory>
#include <vector>

class Symbol_Node;
class Reader_Symbol_Node;
class Reader_Type_Table;
class Type_Record_Holder;

// A line-number query: a source file and a line.
struct Line_Position {
  const Source_Node *source = nullptr;
  uint32_t line = 0;
};

// An address: a section and an offset in it.
struct Section_Address {
  const Image_Section *section = nullptr;
  uint32_t offset = 0;
};

// The code of one row of a line table, as a debugger steps by it: from the
// row's address up to the next row's, and whether the row begins a
// statement. A row of no line (code between sequences) has no record.
struct Line_Span {
  const Line_Record *record = nullptr;
  uint32_t start = 0; // offsets in the row's section
  uint32_t end = 0;
  bool statement = false;
};

class Debug_Reader {
public:
  explicit Debug_Reader(const Language_Handler_List *handlers);
  Debug_Reader(const Debug_Reader &) = delete;
  Debug_Reader &operator=(const Debug_Reader &) = delete;
  virtual ~Debug_Reader();

  // The function entries of the top-level procedures, built once (an empty
  // list is built again on the next call).
  virtual CUL_Pointer_List<Entry_Record> &entries(const Section_List &sections);
  virtual Symbol_Node *global_symbols() = 0;
  virtual Reader_Symbol_Node *read_symbols(Reader_Symbol_Node *node, uint32_t position) = 0;
  virtual uint32_t reserved_query_4() = 0;
  virtual CUL_Pointer_List<Source_File> &source_files() = 0;
  // The topmost parent of the first source-file node, or null.
  virtual const Source_Node *primary_source();
  virtual CUL_Pointer_List<Source_Node> &source_file_nodes() = 0;
  virtual uint32_t has_lines(const Source_Node *source);
  virtual uint32_t last_line(const Source_Node *source);
  virtual void file_lines(CUL_Pointer_List<Line_Record> &out, const Source_Node *source);
  virtual void range_lines(CUL_Pointer_List<Line_Record> &out, const Segment_Range *range);
  virtual void line_items(CUL_Pointer_List<Line_Record> &out, const Line_Position &position);
  // Appends new code ranges the caller owns.
  virtual void line_code_ranges(std::vector<std::unique_ptr<Code_Range>> &out,
                                const Line_Position &position);
  virtual void address_code_ranges(std::vector<std::unique_ptr<Code_Range>> &out,
                                   const Section_Address &address);
  virtual void address_lines(CUL_Pointer_List<Line_Record> &out, const Section_Address &address);
  // The span of the row that holds the address where the reader has every
  // row of the line table (optimised code); false where it has only the
  // rows that begin statements, whose lines are stepped by.
  virtual bool line_span_at(const Section_Address &address, Line_Span &out) {
    (void)address;
    (void)out;
    return false;
  }
  // 1 when the address lies in the prologue of a top-level procedure; the
  // output holds the last candidate looked at.
  virtual uint32_t prologue_range(Code_Range &out, const Section_Address &address);
  virtual Type_Record_Holder *type_at(uint32_t index) = 0;
  virtual Reader_Type_Table *type_table() = 0;
  virtual uint32_t reserved_query_19() = 0;
  virtual uint8_t language() = 0;
  // Whether the unit's names are all its program's own, none a compiler's to hide (a twin
  // made from DWARF, whose own records' names begin with '.').
  virtual bool names_are_programs() { return false; }
  // Appends the unit's publics; the records stay the reader's.
  virtual uint32_t publics(CUL_Pointer_List<Entry_Record> &out, const Section_List &sections);
  virtual CUL_Pointer_List<Line_Record> &line_records() = 0;
  virtual CUL_Pointer_List<Segment_Range> &address_ranges() = 0;

  // The handler of the reader's language, else the fallback handler; the
  // choice is kept once made.
  Language_Handler *language_handler();
  uint32_t is_internal_name(const char *name);
  static Image_Section *section_by_number(const Section_List &sections, uint32_t number);

private:
  struct Line_Slot {
    const Line_Record *item = nullptr;
    int32_t next_in_range = -1;
    int32_t next_in_file = -1;
  };
  // The slots of a list also in an array, for binary searches.
  struct Range_Slot {
    const Segment_Range *range = nullptr;
    int32_t first = -1;
    int32_t last = -1;
    std::vector<int32_t> order;
  };
  struct File_Group {
    const Source_Node *key = nullptr;
    int32_t first = -1;
    int32_t last = -1;
    std::vector<int32_t> order;
  };

  void build_line_slots();
  void build_file_groups();
  void build_range_slots();
  // Sorts the slots by the key and links them in that order.
  void link_in_order(std::vector<int32_t> &order, int32_t &first, int32_t &last,
                     int32_t Line_Slot::*next, uint32_t Line_Record::*key);
  // The slots whose key equals the greatest key not above the value (at_most),
  // or the value itself, in list order.
  std::vector<int32_t> slots_keyed(const std::vector<int32_t> &order, uint32_t Line_Record::*key,
                                   uint32_t value, bool at_most) const;
  File_Group *group_for(const Source_Node *key);
  Range_Slot *range_slot_at(const Image_Section *section, uint32_t offset);
  std::vector<int32_t> slots_at_address(const Image_Section *section, uint32_t offset);
  std::vector<int32_t> slots_for_line(const Source_Node *key, uint32_t line);
  uint32_t line_code_length(int32_t slot);
  static bool holds(const Segment_Range &range, const Image_Section *section, uint32_t offset);

  std::vector<Line_Slot> line_slots_;
  bool line_slots_built_ = false;
  std::vector<Range_Slot> range_slots_;
  std::vector<File_Group> groups_;
  CUL_Pointer_List<Entry_Record> entries_;
  std::vector<std::unique_ptr<Entry_Record>> entry_store_;
  const Language_Handler_List *handlers_;
  Language_Handler *handler_ = nullptr;
};
