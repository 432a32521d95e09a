// Where a DWARF variable lives, in the terms the twin's symbol records have:
// an offset from the frame pointer EBP, a register, a flat address, an
// offset from the pointer a frame slot holds, an offset from the stack
// pointer ESP (a main that realigns its stack and calls nothing keeps its
// locals so), at the address a frame slot holds (an object a function
// returns through its caller's slot), or nowhere (a local the compiler gave
// no place: it has no value anywhere in its scope).
#pragma once

#include "dropped.hpp"

#include <elfutils/libdw.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace dbgtwin {

struct Storage {
  enum Kind { frame, reg, address, based, stack, slot, nowhere } kind = frame;
  // EBP offset, DWARF register number, address, offset from the frame base's
  // pointer, ESP offset, or the EBP offset of the slot holding the address
  int64_t value = 0;
};

// A function's frame base as an offset from EBP, or as the pointer held at
// that offset: a function that realigns its stack (gcc's main) keeps the
// pointer to its incoming arguments in a frame slot.
struct Frame_Base {
  bool known = false;
  bool indirect = false;
  int64_t ebp_offset = 0;
};

// The one operation of an expression held in ATTRIBUTE itself, as the library would give it,
// for the operations a local or a frame base mostly is; false for any other (the library then
// reads it). The library would keep each expression it reads for as long as the unit.
bool single_operation(Dwarf_Attribute *attribute, Dwarf_Op &op);

// The CFA of FRAME, a row of call-frame information, as EBP's terms give it, where they do.
Frame_Base cfa_in_ebp_terms(Dwarf_Frame *frame);
Frame_Base cfa_in_ebp_terms(const Dwarf_Op *ops, size_t count);

// The frame bases the rows of one table of call-frame information give, kept as the program's
// call-frame table is made (call_frames.hpp), so that a function's frame base is not worked
// out from the same rows again.
class Frame_Rows {
public:
  // Only the frame bases EBP gives are kept (those a function's variables are found by): an
  // address no row kept holds is asked of the library.
  void add(uint64_t start, uint64_t end, Frame_Base base) {
    if (base.known && end > start && end - start <= UINT32_MAX && start <= UINT32_MAX &&
        base.ebp_offset >= INT32_MIN && base.ebp_offset <= INT32_MAX)
      rows_.push_back({static_cast<uint32_t>(start), static_cast<uint32_t>(end - start),
                       static_cast<int32_t>(base.ebp_offset), base.indirect});
  }
  // Called when the rows may not be those the library finds for an address of theirs (ranges
  // that overlap, entries the table's reading passed over): none is then answered.
  void distrust() { trusted_ = false; }
  // Sorts the rows; called once all are added.
  void finish();
  // The frame base of the row holding ADDRESS; false when no row kept does.
  bool find(uint64_t address, Frame_Base &base) const;

private:
  struct Row {
    uint32_t start, size;
    int32_t ebp_offset;
    bool indirect;
  };
  std::vector<Row> rows_;
  bool trusted_ = true;
};

class Storage_Reader {
public:
  // DEBUG_ROWS and EH_ROWS, when given, are those of the program's .debug_frame and .eh_frame.
  Storage_Reader(Dwarf *dwarf, Elf *elf, Dropped &dropped, const Frame_Rows *debug_rows = nullptr,
                 const Frame_Rows *eh_rows = nullptr);
  ~Storage_Reader();
  Storage_Reader(const Storage_Reader &) = delete;
  Storage_Reader &operator=(const Storage_Reader &) = delete;

  // What is dropped is noted in DROPPED from now on: each unit's in its own.
  void report_to(Dropped &dropped) { dropped_ = &dropped; }

  // The frame base of SUBPROGRAM as its body at BODY sees it.
  Frame_Base frame_base(Dwarf_Die *subprogram, Dwarf_Addr body);
  // Where DIE's DW_AT_location puts it when that is one place for the whole
  // of its scope, other than a register; none when it is not: a location
  // list, a register, or a place only the stop can say (a frame base that is
  // not EBP), which a variable's places give. FRAME is null outside a function.
  std::optional<Storage> storage(Dwarf_Die *die, const Frame_Base *frame);

private:
  std::optional<Storage> from_expression(const Dwarf_Op *ops, size_t count, const Frame_Base *frame,
                                         const char *&why);
  // The CFA at ADDRESS as EBP's terms give it, where they do.
  Frame_Base cfa_from_ebp(Dwarf_Addr address);

  Dwarf_CFI *debug_frame_ = nullptr; // the program handle's, which every reader shares
  Dwarf_CFI *eh_frame_ = nullptr;    // ours to end
  Dropped *dropped_;
  const Frame_Rows *debug_rows_;
  const Frame_Rows *eh_rows_;
};

} // namespace dbgtwin
