// Records the image model and the debug readers share.
#pragma once

#include "cul/cul_list.hpp"
#include "eval/evaluator_interface.h"

#include <istring.hpp>

#include <cstdint>
#include <utility>
#include <vector>

class Reader_Type_Table;

// One section of an image.
struct Image_Section {
  enum Kind : uint8_t { other = 0, code = 1, data = 2, debug_directory = 4 };

  uint32_t number = 0; // 1-based
  IString name;
  uint8_t kind = other;
  uint32_t width = 32;
  uint32_t size = 0;
  uint32_t rva = 0;
  uint32_t address = 0;
  uint32_t raw_offset = 0;
};

using Section_List = CUL_Pointer_List<Image_Section>;

// One contribution of a debug unit to a section: offsets offset to offset + size - 1.
struct Segment_Range {
  IString name;
  uint32_t offset = 0;
  const Image_Section *section = nullptr;
  uint32_t size = 0;
};

// A function entry, public symbol or export.
struct Entry_Record {
  IString stored_name;
  IString display_name;
  IString name; // the name shown and searched
  uint32_t offset = 0;
  const Image_Section *section = nullptr;
  uint32_t length = 0;
  // Further pieces of the function's code in the section (the cold code a
  // compiler moves apart), by offset and length; the function is entered at
  // OFFSET.
  std::vector<std::pair<uint32_t, uint32_t>> pieces;

  // Whether the function's code holds the offset of its section.
  bool holds(uint32_t at) const {
    if (at >= offset && uint64_t{at} < uint64_t{offset} + length)
      return true;
    for (const auto &[start, size] : pieces)
      if (at >= start && uint64_t{at} < uint64_t{start} + size)
        return true;
    return false;
  }
};

struct Source_File {
  IString file_name;
  IString directory;
};

struct Source_Node {
  const Source_File *file = nullptr;
  const Source_Node *parent = nullptr;
  uint32_t depth = 0;
};

// One line's code; the source node is the key of the reader's line queries.
struct Line_Record {
  const Source_Node *source = nullptr;
  uint32_t line = 0;
  const Image_Section *section = nullptr;
  uint32_t offset = 0;
};

// A block of code, made for a caller that owns it.
struct Code_Range {
  const Image_Section *section = nullptr;
  uint32_t offset = 0;
  uint32_t length = 0;
};

// A type: a table and an index; indices below 512 are primitive and have no table.
using Type_Ref = DbgTypeId;

// Primitive type codes: the index of a Type_Ref without a table. A pointer to
// a primitive adds one of the pointer bits to its code.
enum Primitive_Type_Code : uint32_t {
  primitive_wide_char = 0x50,
  primitive_int8 = 0x80,
  primitive_int16 = 0x81,
  primitive_int32 = 0x82,
  primitive_uint8 = 0x84,
  primitive_uint16 = 0x85,
  primitive_uint32 = 0x86,
  primitive_real32 = 0x88,
  primitive_real64 = 0x89,
  primitive_real80 = 0x8A,
  primitive_bool8 = 0x90,
  primitive_bool16 = 0x91,
  primitive_bool32 = 0x92,
  primitive_void = 0x97,
  primitive_int64 = 0x9B,
  primitive_uint64 = 0x9C,
  primitive_near_pointer = 0x20,
  primitive_far_pointer = 0x40,
  primitive_huge_pointer = 0x60,
};

enum Debug_Symbol_Kind : uint32_t {
  symbol_block = 0,
  symbol_procedure = 1,
  symbol_frame_variable = 2,
  symbol_static_variable = 3,
  symbol_public = 4,
  symbol_address_label = 5,
  symbol_register_variable = 6,
  symbol_constant = 7,
  symbol_entry_point = 8,
  symbol_typedef = 9,
  symbol_member_ref = 10,
  symbol_linked_variable = 11,
  symbol_udt = 12,
  symbol_chained_block = 21,
  symbol_method = 17,
  symbol_offset_variable = 23,
  symbol_linked_type = 24,
  symbol_named_scope = 25,
  symbol_index_record = 26,
  symbol_named_index_record = 27,
  symbol_pair_record = 28,
  symbol_procedure_2 = 29,
  // A namespace a C++ unit's names are in (the twin's own record).
  symbol_namespace = 30,
  symbol_placed_variable = 31,
  symbol_call_site = 32,
};

// Kind 0.
struct Block_Record {
  uint32_t kind = symbol_block;
  const char *name = nullptr;
  uint32_t segment = 0;
  uint32_t offset = 0;
  uint32_t length = 0;
  // The code of an inlined call, named by the function inlined: the unit's
  // source file (1-based) and the line of the call; 0 for a block of the
  // function's own.
  uint16_t call_file = 0;
  uint32_t call_line = 0;
  // An inlined call's function as its language shows it (with its parameter types), or none.
  const char *display_name = nullptr;
  // An inlined call of several pieces: where the call is entered, in the
  // record's segment (each piece's record says it); 0 and 0 when the block
  // is the call's one piece, entered at its start.
  uint32_t entry_offset = 0;
  uint8_t entry_given = 0;
};

// Whether RECORD is a block holding the code of an inlined call.
inline bool is_inlined_call(const void *record) {
  return record != nullptr && *static_cast<const uint32_t *>(record) == symbol_block &&
         static_cast<const Block_Record *>(record)->call_line != 0;
}

// Kind 2.
struct Frame_Variable_Record {
  uint32_t kind = symbol_frame_variable;
  const char *name = nullptr;
  uint32_t frame_offset = 0;
  Type_Ref type;
  // 1: the offset is from the frame's stack pointer, as in a function that
  // realigns its stack and keeps no frame pointer to its locals.
  uint8_t stack_relative = 0;
};

// Kind 3, and kind 4 as a reader builds it from a symbol record.
struct Static_Variable_Record {
  uint32_t kind = symbol_static_variable;
  const char *second_name = nullptr;
  uint32_t segment = 0;
  uint32_t offset = 0;
  Type_Ref type;
  const char *display_name = nullptr;
  const char *name = nullptr;
};

// Kind 5.
struct Address_Label_Record {
  uint32_t kind = symbol_address_label;
  const char *name = nullptr;
  uint32_t segment = 0;
  uint32_t offset = 0;
  uint8_t label = 0;
};

// Kind 6.
struct Register_Variable_Record {
  uint32_t kind = symbol_register_variable;
  const char *name = nullptr;
  Type_Ref type;
  const char *register_name = nullptr;
};

// Kind 7.
struct Constant_Record {
  uint32_t kind = symbol_constant;
  const char *name = nullptr;
  Type_Ref type;
  const char *value = nullptr; // the value bytes with a zero byte after them
};

// Kinds 9 and 12.
// The kind-mask bit of the symbol search that selects namespaces.
constexpr uint32_t namespace_mask = 0x800000;

// Kind 30: the namespace's qualified name ("outer::inner").
struct Namespace_Record {
  uint32_t kind = symbol_namespace;
  const char *name = nullptr;
};

struct Named_Type_Record {
  uint32_t kind = symbol_typedef;
  const char *name = nullptr;
  Type_Ref type;
};

// Kind 10.
struct Member_Ref_Record {
  uint32_t kind = symbol_member_ref;
  const char *name = nullptr;
  void *target = nullptr; // the record of the symbol it names
};

// Kind 11.
struct Linked_Variable_Record {
  uint32_t kind = symbol_linked_variable;
  const char *name = nullptr;
  Type_Ref type;
  void *base = nullptr; // the record of its base symbol
  uint32_t reserved1 = 0;
  uint32_t reserved2 = 0;
  uint32_t extra = 0;
};

// Kind 21: one block of a function, chained from the function's kind-11
// record (its fifth word) in order of their starts.
struct Chained_Block_Record {
  uint32_t kind = symbol_chained_block;
  const char *name = nullptr;
  uint32_t reserved = 0;
  uint32_t start = 0;         // the first line of the block
  const void *next = nullptr; // the next record of the chain
};

// Kind 31: a variable whose place depends on where its function runs (the
// twin's placed-variable record): the frame base and the places, as the
// record holds them, a copy kept by the reader.
struct Placed_Variable_Record {
  uint32_t kind = symbol_placed_variable;
  const char *name = nullptr;
  Type_Ref type;
  const uint8_t *places = nullptr;
  uint32_t places_length = 0;
};

// Kind 32: a call made from the scope that holds the record (the twin's
// call-site record), with its return address; the rest as the record holds it.
struct Call_Site_Record {
  uint32_t kind = symbol_call_site;
  const char *name = nullptr; // none: the text after the kind, as every record keeps
  uint32_t segment = 0;
  uint32_t offset = 0; // the return address
  const uint8_t *data = nullptr;
  uint32_t length = 0;
};

// Kind 23.
struct Offset_Variable_Record {
  uint32_t kind = symbol_offset_variable;
  const char *second_name = nullptr;
  uint32_t offset = 0;
  Type_Ref type;
  const char *display_name = nullptr;
  const char *name = nullptr;
};

// Kind 24.
struct Linked_Type_Record {
  uint32_t kind = symbol_linked_type;
  uint32_t reserved = 0;
  Type_Ref type;
  void *target = nullptr;
};

// Kind 25.
struct Named_Scope_Record {
  uint32_t kind = symbol_named_scope;
  const char *second_name = nullptr;
  uint16_t value = 0;
  uint8_t reserved = 0;
  uint32_t segment = 0;
  const char *display_name = nullptr;
  const char *name = nullptr;
};

// Kind 26.
struct Index_Record {
  uint32_t kind = symbol_index_record;
  uint32_t reserved = 0;
  uint16_t index = 0;
};

// Kind 27.
struct Named_Index_Record {
  uint32_t kind = symbol_named_index_record;
  const char *second_name = nullptr;
  uint16_t index = 0;
  const char *display_name = nullptr;
  const char *name = nullptr;
};

// Kind 28.
struct Pair_Record {
  uint32_t kind = symbol_pair_record;
  uint32_t reserved = 0;
  uint16_t first = 0;
  uint16_t second = 0;
  const char *name = nullptr;
};

// Symbol records of kinds 1 and 8.
struct Procedure_Record {
  uint32_t kind = symbol_procedure;
  const char *second_name = nullptr;
  uint32_t segment = 0;
  uint32_t offset = 0;
  Type_Ref type;
  uint32_t length = 0;
  uint16_t prologue_length = 0;
  uint32_t body_length = 0;
  uint8_t proc_flags = 0;
  uint8_t proc_byte = 0;
  const char *display_name = nullptr;
  const char *name = nullptr; // the stored (linkage) name
};

// Kind 17.
struct Method_Record {
  uint32_t kind = symbol_method;
  const char *second_name = nullptr;
  uint32_t segment = 0;
  uint32_t offset = 0;
  Type_Ref class_type;
  Type_Ref function_type;
  uint32_t length = 0;
  uint16_t prologue_length = 0;
  uint32_t body_length = 0;
  uint8_t reserved = 0;
  uint8_t proc_flags = 0;
  const char *display_name = nullptr;
  const char *name = nullptr;
};

// Kind 29.
struct Procedure_2_Record {
  uint32_t kind = symbol_procedure_2;
  const char *second_name = nullptr;
  uint32_t segment = 0;
  uint32_t offset = 0;
  Type_Ref type;
  uint32_t length = 0;
  uint16_t prologue_length = 0;
  uint32_t body_length = 0;
  uint8_t proc_flags = 0;
  uint8_t proc_byte = 0;
  uint16_t extra = 0;
  const char *display_name = nullptr;
  const char *name = nullptr;
};

// Kind 4: a public symbol record as the public-symbol chain of a module holds it.
struct Public_Symbol_Record {
  uint32_t kind = symbol_public;
  const char *name = nullptr;
  uint32_t section = 0;
  uint32_t offset = 0;
  uint32_t reserved1 = 0;
  uint32_t reserved2 = 0;
  const char *display_name = nullptr;
  const char *stored_name = nullptr;
};
