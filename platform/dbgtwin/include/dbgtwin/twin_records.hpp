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
//   symbol records 0x37 to 0x3F      C++ scopes, members and names, the
//                                    unit's names
//   type records 0x44, 0x47, 0x4A to 0x4F   C++ types
//   subsections 0x120 to 0x12F       tables beside a unit's symbols, and
//                                    the program's (module 0)
//
// An expression in a layout is a run of DWARF location operations as DWARF
// 5 encodes them, with 4-byte addresses: DW_OP_GNU_entry_value written as
// DW_OP_entry_value (and the GNU extension's other codes as DWARF 5's),
// the offsets of DW_OP_skip and DW_OP_bra counted in the operations
// written, and the base type a typed operation (DW_OP_convert,
// DW_OP_reinterpret, DW_OP_const_type, DW_OP_regval_type,
// DW_OP_deref_type) names written as two bytes, its DW_ATE encoding and its
// size (0 and 0 for the generic type), where DWARF has a reference to a
// type entry; DW_OP_GNU_parameter_ref's parameter is its key (u32, the
// offset of its entry in the program's DWARF), as a call names it. "expression" is its u16 length
// in bytes, then its bytes.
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

// A parameter or local whose place depends on where its function runs (a
// DWARF location list, a register, a frame base that is no fixed distance
// from EBP): the places it has, each over the code where it holds. Outside
// them the variable has no value. DW_OP_fbreg in a place is from the frame
// base given first (the function's DW_AT_frame_base; empty outside one).
//   index type; name; expression frame base; u16 count of places; each place
//   u32 start address, u32 length (0: the whole scope), expression
constexpr uint8_t placed_variable = 0x23;

// A call made from the scope that holds it, with what it passes in
// registers: where an entry value (DW_OP_entry_value) of the called
// function is found, in the frame of the caller.
//   u32 return address; expression frame base of the caller; u8 how the
//   called function is known: 0 not known, 1 by its address (u32), 2 by an
//   expression of the caller's frame that computes its address (expression),
//   3 by its name (name); u16 count of parameters; each u8 the DWARF
//   register the parameter is passed in (0xFF: a parameter of the function
//   that the copy called does not receive, u32 its key follows), expression
//   of its value in the caller's frame
constexpr uint8_t call_site = 0x24;
// A call's parameter named by its key, which DW_OP_GNU_parameter_ref gives
// in a variable's place (as a u32 after the operation's code): the offset
// of the parameter's entry in the program's DWARF.
constexpr uint8_t named_parameter = 0xFF;

// A further piece of a function's code (the cold code a compiler moves
// apart, "main.cold"): the procedure or method record just before it (after
// its signature record, if any) is that piece, with the function's name,
// type and scope, not a function of its own. It is a record of that scope.
//   u32 the start address of the function's first piece, where it is entered
constexpr uint8_t procedure_piece = 0x25;

// Where an inlined call whose code is in several pieces is entered: the
// inlined-call record just before it is a piece of that call, and a
// breakpoint on the function inlined stops at the address, once a call, not
// at each piece. The address is the start of the call's first piece as its
// DWARF lists them, where gdb stops (it takes no DW_AT_entry_pc). Written
// after each piece's record (after its signature record, if any).
//   u32 the address the call is entered at
constexpr uint8_t inlined_entry = 0x26;

// The subsections of the program as a whole: a directory entry for one of
// them names module 0, which is no unit's (units are numbered from 1).
constexpr uint16_t program_module = 0;

// How each stretch of the program's code finds its caller's frame, from
// the program's call-frame information (.debug_frame, else .eh_frame): the
// canonical frame address (CFA) and where each of the caller's registers
// was saved. Rows by address, none overlapping another.
//   u32 count of rows; each row: u32 start address; u32 length; the CFA:
//   u8 0 then u8 DWARF register and s32 offset (the register's value plus
//   the offset), or u8 1 then expression (the value it computes); u8 count
//   of register rules; each u8 DWARF register (8 the return address) and u8
//   rule: 0 undefined, 1 the same value, 2 saved at CFA + s32 offset, 3 the
//   value CFA + s32 offset, 4 in u8 register, 5 saved at the address the
//   expression computes, 6 the value the expression computes. A register
//   without a rule keeps its value (the same value).
constexpr uint16_t call_frames = 0x120;

// The functions of the program's symbol table, for code without debug
// data: rows by address.
//   u32 count; each u32 address, u32 size (0 when not known), name
constexpr uint16_t code_symbols = 0x121;

// Every row of a unit's line table, those that begin no statement (in
// optimised code) among them, in address order (rows at one address in the
// order the DWARF has them): which line an address is on, where the
// unit's line rows say it only for the rows that begin statements. Written
// for units with rows that begin no statement.
//   u32 count; each u32 address; u32 line (0 for the end of a sequence);
//   u16 the unit's file number; u8 flags: 1 begins a statement
constexpr uint16_t line_rows = 0x122;

// The calls of the program whose called function is known by its address:
// where each returns, the function that makes it and the one it calls, by
// which the walk of the stack finds the frames of functions that ended in
// a jump to another (a tail call) and left no return address of their own.
//   u32 count; each u32 return address (after the jump, for a tail call);
//   u32 the calling function's address; u32 the called function's address;
//   u8 flags: 1 a tail call
constexpr uint16_t call_targets = 0x123;

// A function's name as its language prints it, with its parameter types
// ("tinyxml2::XMLNode::InsertEndChild(tinyxml2::XMLNode*)", "main()"): the
// display name of the procedure, method or inlined-call record just before
// it, whose own name is the function's qualified name alone. It is the first
// record of that function's (or call's) scope.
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

// The unit's names are its program's own, as its DWARF gives them: none is a
// compiler's to hide from the lists of locals (gcc's __for_range and
// __closure are listed as a debugger lists them); the twin's own records are
// named with a '.' first. Just after the unit's compile information.
//   (no body)
constexpr uint8_t program_names = 0x39;

// A bool (DWARF's DW_ATE_boolean: C++'s bool, C's _Bool), which the HLL
// types have no code for: shown true or false.
//   u8 qualifier, 0; number size in bytes
constexpr uint8_t boolean_type = 0x47;

// A static data member whose value its class gives (DW_AT_const_value), with
// no storage of its own: an item of its class's item list, as a data member.
//   u8 qualifier, 0; u8 access (0 private, 1 protected, 2 public); index
//   type; name storage (its qualified name); name member; u8 count of value
//   bytes; the value's bytes, least significant first
constexpr uint8_t constant_member = 0x4A;

} // namespace dbgtwin::records
