// Scripted stand-ins of the symbol layer's interfaces: a reader over given
// records and language handlers with fixed answers.
#pragma once

#include "images/executable_image.hpp"
#include "readers/debug_module.hpp"
#include "readers/debug_reader.hpp"
#include "readers/language_handler.hpp"
#include "readers/record_holder.hpp"
#include "readers/symbol_node.hpp"

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

// Lets a test build symbol data by hand and serve it through the interfaces that real images,
// modules and readers offer. A scripted image lists its sections, exports and debug units, a
// scripted module hands out the reader it was given, and the reader serves symbol nodes, line
// records and ranges. Child nodes and types come from callbacks set by the test, with counters
// showing how often they were asked for. The language handler returns names unchanged, and only
// its flag can be altered.
class Scripted_Language_Handler : public Language_Handler {
public:
  Scripted_Language_Handler(uint8_t language, uint32_t flag) : language_(language), flag_(flag) {}
  uint16_t query_name(uint32_t, const IString &name, IString &first, IString &second) override {
    // An empty name also reports 0 but leaves both results as the caller had them.
    if (name.isEmpty())
      return 0;
    first = name;
    second = name;
    return 0;
  }
  uint16_t query_name_parts(uint32_t, uint32_t, const IString &name, IString &first,
                            IString &second, IString &third) override {
    // All three parts receive the whole name, and an empty name is copied too, unlike in
    // query_name.
    first = second = third = name;
    return 0;
  }
  uint8_t language() const override { return language_; }
  uint32_t flag() const override { return flag_; }
  uint32_t set_flag(uint32_t value) override { return flag_ = value; }

private:
  uint8_t language_;
  uint32_t flag_;
};

// A procedure record of the kind, place and names given; the other fields 0.
inline Procedure_Record procedure_record(uint32_t kind, uint32_t section, uint32_t offset,
                                         uint32_t length, uint16_t prologue, const char *name,
                                         const char *display, const char *stored) {
  Procedure_Record record;
  record.kind = kind;
  record.segment = section;
  record.offset = offset;
  record.length = length;
  record.prologue_length = prologue;
  // The argument called name fills second_name, while the record's own name field takes the stored
  // argument.
  record.second_name = name;
  record.display_name = display;
  record.name = stored;
  return record;
}

// A reader whose line records, ranges and top-level symbols are given by the test.
class Scripted_Reader : public Debug_Reader {
public:
  explicit Scripted_Reader(const Language_Handler_List *handlers = nullptr)
      : Debug_Reader(handlers) {}
  ~Scripted_Reader() override { Reader_Symbol_Node::free_tree(top_); }

  // Appends a top-level node holding a copy of the record.
  template <class Record> Reader_Symbol_Node *add_top(const Record &record) {
    // The tree owns its nodes; free_tree releases them.
    auto *node =
        std::make_unique<Reader_Symbol_Node>(sizeof(Record), this, next_position_++).release();
    // The bytes are copied raw into the space the node was created with, so a record must be
    // trivially copyable, and whatever its pointers refer to must outlive the node.
    std::memcpy(node->record(), &record, sizeof(Record));
    // The first node becomes the top and each later one is linked after the last, so siblings keep
    // the order in which they were added. Three calls give positions 0, 1 and 2.
    if (top_ == nullptr)
      top_ = node;
    else
      Reader_Symbol_Node::attach_next_sibling(last_top_, node);
    last_top_ = node;
    return node;
  }

  Symbol_Node *global_symbols() override { return top_; }
  Reader_Symbol_Node *read_symbols(Reader_Symbol_Node *node, uint32_t position) override {
    // Counted before the callback is looked at, so a read that returns null for want of a callback
    // counts as well.
    ++child_reads;
    return children ? children(node, position) : nullptr;
  }
  uint32_t reserved_query_4() override { return 0; }
  CUL_Pointer_List<Source_File> &source_files() override { return files; }
  CUL_Pointer_List<Source_Node> &source_file_nodes() override { return nodes; }
  Type_Record_Holder *type_at(uint32_t index) override {
    // Counts every request, answered or not, so a test can tell whether a type was fetched again.
    ++type_reads;
    return types ? types(index) : nullptr;
  }
  Reader_Type_Table *type_table() override { return nullptr; }
  uint32_t reserved_query_19() override { return 0; }
  uint8_t language() override {
    // Lets a test see how many times the language was asked for, not just what was answered.
    ++language_calls;
    return language_code;
  }
  CUL_Pointer_List<Line_Record> &line_records() override { return lines; }
  CUL_Pointer_List<Segment_Range> &address_ranges() override { return ranges; }

  uint8_t language_code = 0;
  int language_calls = 0;
  int child_reads = 0;
  int type_reads = 0;
  std::function<Reader_Symbol_Node *(Reader_Symbol_Node *, uint32_t)> children;
  std::function<Type_Record_Holder *(uint32_t)> types;
  CUL_Pointer_List<Source_File> files;
  CUL_Pointer_List<Source_Node> nodes;
  CUL_Pointer_List<Line_Record> lines;
  CUL_Pointer_List<Segment_Range> ranges;

private:
  Reader_Symbol_Node *top_ = nullptr;
  Reader_Symbol_Node *last_top_ = nullptr;
  uint32_t next_position_ = 0;
};

// An image whose sections, exports and debug units the test gives.
class Scripted_Image : public Executable_Image {
public:
  explicit Scripted_Image(Image_File *file = nullptr) : Executable_Image(file, nullptr) {}
  Image_Section *add(uint32_t number, uint8_t kind, uint32_t size) {
    auto section = std::make_unique<Image_Section>();
    section->number = number;
    section->kind = kind;
    section->size = size;
    // Taken before ownership moves to the image; the pointer returned is for setting further
    // fields and must not be deleted by the caller.
    Image_Section *raw = section.get();
    add_section(std::move(section));
    return raw;
  }
  CUL_Pointer_List<Entry_Record> &exports() override { return export_list; }
  CUL_Pointer_List<Debug_Module> &debug_units() override { return unit_list; }
  uint32_t fills_gaps() override { return fill; }

  CUL_Pointer_List<Entry_Record> export_list;
  CUL_Pointer_List<Debug_Module> unit_list;
  uint32_t fill = 1;
};

// A table-backed module stand-in: given ranges, publics and an optional reader.
class Scripted_Module : public Debug_Module {
public:
  explicit Scripted_Module(Executable_Image *image, IString name = "unit")
      : Debug_Module(image, nullptr), name_(name) {}
  IString &copy_file_name(IString &result) override { return result = name_; }
  const IString &file_name() override { return name_; }
  IString &copy_module_name(IString &result) override { return result = name_; }
  const IString &module_name() override { return name_; }
  // Follows the reader pointer at the moment of the call, as choose_reader does, so the two agree
  // whenever the test sets or clears it.
  uint32_t has_debug_data() override { return reader != nullptr ? 1 : 0; }
  Debug_Reader *choose_reader() override { return reader; }
  CUL_Pointer_List<Entry_Record> &publics() override { return public_list; }
  CUL_Pointer_List<Segment_Range> &segment_ranges() override { return range_list; }
  // As a unit does when its reader goes and a later one takes its place.
  void reader_replaced() { forget_reader_records(); }

  // Set by the test and not deleted by this class; null means the module has no debug data.
  Debug_Reader *reader = nullptr;
  CUL_Pointer_List<Entry_Record> public_list;
  CUL_Pointer_List<Segment_Range> range_list;

private:
  IString name_;
};
