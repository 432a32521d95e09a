// The twin's own records: what a program's DWARF says that the HLL records
// the engine reads have no field for. The twin writes them, the engine's HLL
// reader reads them; both take their codes and layouts from here.
//
// Every record is written as the HLL records are: a length, the code byte,
// then the body. In the layouts, u8/u16/u32 are little-endian unsigned
// fields, index a type index (two big-endian bytes below 0x8000, else four
// with the top bit set), name a level-6 name (a length byte below 0x80, else
// four big-endian bytes with the top bit set, then the text).
//
// Codes are handed out in ranges, so that work on one kind of record never
// takes another's code:
//   symbol records 0x20, 0x36        in use (below)
//   symbol records 0x23 to 0x2F      variables whose place changes, frames
//   symbol records 0x37 to 0x3F      C++ scopes, members and names
//   type records 0x44, 0x47, 0x4A to 0x4F   C++ types
//   subsections 0x120 to 0x12F       tables beside a unit's symbols
#pragma once

#include <cstdint>

namespace dbgtwin::records {

// A frame variable addressed from the stack pointer ESP, not from EBP (a main
// that realigns its stack and calls nothing keeps its locals so).
//   u32 offset from ESP; index type; name
constexpr uint8_t stack_variable = 0x20;

// An inlined call: a block named by the function inlined, with the place of
// the call; the call's parameters and locals follow as its members, up to
// its end record (0x02).
//   u32 start address; u32 length; u16 the unit's file number of the call
//   (1-based, 0 when unknown); u32 line of the call; name of the function
constexpr uint8_t inlined_call = 0x36;

// A function's name as its language prints it, with its parameter types
// ("tinyxml2::XMLNode::InsertEndChild(tinyxml2::XMLNode*)", "main()"): the
// display name of the procedure or method record just before it, whose own
// name is the function's qualified name alone. It is the first record of
// that function's scope.
//   name
constexpr uint8_t function_signature = 0x37;

// A namespace the unit's names are in, by its qualified name ("outer::inner"),
// once a unit: the names inside it are written with that name before theirs.
//   name
constexpr uint8_t namespace_scope = 0x38;

// A base class the object finds through its virtual table, as g++ lays out
// a virtual base: the virtual-table pointer at the start of the object
// points DISTANCE bytes past a 32-bit word that holds the base's offset in
// the object.
//   u8 qualifier, 0; u8 access (0 private, 1 protected, 2 public);
//   index base class; number distance
constexpr uint8_t virtual_base = 0x44;

} // namespace dbgtwin::records
