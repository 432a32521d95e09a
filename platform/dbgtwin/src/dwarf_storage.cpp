/*
 * Turns DWARF location expressions into the few kinds of place the symbol records have, with
 * offsets from EBP as the common measure. A function's frame base is worked out first by
 * frame_base, which may go through the call-frame tables, and is then passed to storage for that
 * function's variables. Simple expressions are decoded in place by single_operation, and the
 * library reads the others. Frame_Rows is a shortcut ahead of the library's own table search: rows
 * are added, finish sorts and checks them, and find may be used only after that. What cannot be
 * expressed comes back as an empty result.
 */
#include "dwarf_storage.hpp"

#include "dwarf_entry.hpp"
#include "dwarf_leb.hpp"
#include "dwarf_types.hpp"

#include <dwarf.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

namespace dbgtwin {

namespace {

constexpr unsigned esp = 4;
constexpr unsigned ebp = 5;
constexpr unsigned last_general_register = 7;

} // namespace

bool single_operation(Dwarf_Attribute *attribute, Dwarf_Op &op) {
  Dwarf_Block block;
  // Location lists and the older block forms are refused here, so a true result means one
  // expression that holds at every address.
  if (dwarf_whatform(attribute) != DW_FORM_exprloc || dwarf_formblock(attribute, &block) != 0 ||
      block.length == 0)
    return false;
  const uint8_t *at = block.data;
  const uint8_t *const end = at + block.length;
  op = Dwarf_Op{};
  op.atom = *at++;
  if (op.atom == DW_OP_addr) {
    // The units read have 4-byte addresses.
    if (end - at < 4)
      return false;
    op.number =
        uint32_t{at[0]} | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 | uint32_t{at[3]} << 24;
    at += 4;
  } else if (op.atom == DW_OP_fbreg || (op.atom >= DW_OP_breg0 && op.atom <= DW_OP_breg31)) {
    int64_t offset = 0;
    if (!read_sleb(at, end, offset))
      return false;
    // The signed offset is kept as its unsigned bit pattern, the way Dwarf_Op carries it; readers
    // of number cast it back to int64_t.
    op.number = static_cast<Dwarf_Word>(offset);
  } else if (op.atom == DW_OP_regx) {
    if (!read_uleb(at, end, op.number))
      return false;
  } else if (!(op.atom >= DW_OP_reg0 && op.atom <= DW_OP_reg31) &&
             op.atom != DW_OP_call_frame_cfa) {
    return false;
  }
  // A byte left over means a further operation: DW_OP_fbreg followed by DW_OP_deref stops one byte
  // short of the end and is refused, not read as a plain frame offset.
  return at == end;
}

Frame_Base cfa_in_ebp_terms(Dwarf_Frame *frame) {
  Dwarf_Op *ops = nullptr;
  size_t count = 0;
  if (dwarf_frame_cfa(frame, &ops, &count) != 0)
    return {};
  return cfa_in_ebp_terms(ops, count);
}

Frame_Base cfa_in_ebp_terms(const Dwarf_Op *ops, size_t count) {
  Frame_Base base;
  if (count == 1 || count == 2) {
    // A row whose CFA is EBP + 8 arrives as DW_OP_bregx with number 5 and number2 8, and gives a
    // known base of 8. The DW_OP_breg5 form carries its offset in number instead.
    if (ops[0].atom == DW_OP_bregx && ops[0].number == ebp)
      base = {true, false, static_cast<int64_t>(ops[0].number2)};
    else if (ops[0].atom == DW_OP_breg0 + ebp)
      base = {true, false, static_cast<int64_t>(ops[0].number)};
    // EBP + n, DW_OP_deref: the CFA is the pointer held in that slot.
    if (count == 2)
      base.indirect = base.known = base.known && ops[1].atom == DW_OP_deref;
  }
  return base;
}

void Frame_Rows::finish() {
  std::sort(rows_.begin(), rows_.end(),
            [](const Row &a, const Row &b) { return a.start < b.start; });
  // Once the rows are sorted, any overlap shows up between some pair of neighbours. One overlap
  // turns off the whole table, and cfa_from_ebp then asks the library for each address.
  for (size_t i = 1; i < rows_.size(); ++i)
    if (rows_[i].start < uint64_t{rows_[i - 1].start} + rows_[i - 1].size)
      trusted_ = false;
  rows_.shrink_to_fit();
}

bool Frame_Rows::find(uint64_t address, Frame_Base &base) const {
  if (!trusted_)
    return false;
  auto after = std::upper_bound(rows_.begin(), rows_.end(), address,
                                [](uint64_t at, const Row &row) { return at < row.start; });
  // The row before the first one that starts beyond ADDRESS is the only candidate. A row at 0x1000
  // of size 0x20 holds 0x101F but not 0x1020. The sum is made in 64 bits so that a row ending at
  // the top of the address space does not wrap.
  if (after == rows_.begin() || address >= uint64_t{(after - 1)->start} + (after - 1)->size)
    return false;
  base = {true, (after - 1)->indirect, (after - 1)->ebp_offset};
  return true;
}

Storage_Reader::Storage_Reader(Dwarf *dwarf, Elf *elf, Dropped &dropped,
                               const Frame_Rows *debug_rows, const Frame_Rows *eh_rows)
    : debug_frame_(dwarf_getcfi(dwarf)), eh_frame_(dwarf_getcfi_elf(elf)), dropped_(&dropped),
      debug_rows_(debug_rows), eh_rows_(eh_rows) {}

Storage_Reader::~Storage_Reader() {
  if (eh_frame_ != nullptr)
    dwarf_cfi_end(eh_frame_);
}

Frame_Base Storage_Reader::cfa_from_ebp(Dwarf_Addr address) {
  // The order matters: .debug_frame is asked first, and the first table with a row for ADDRESS
  // decides. If that row's CFA is not in EBP's terms the result is an unknown base, and the other
  // table is not tried.
  const std::pair<Dwarf_CFI *, const Frame_Rows *> tables[] = {{debug_frame_, debug_rows_},
                                                               {eh_frame_, eh_rows_}};
  for (const auto &[cfi, rows] : tables) {
    if (cfi == nullptr)
      continue;
    // The row the library would find: its frame base as the table's making read it.
    if (Frame_Base known; rows != nullptr && rows->find(address, known))
      return known;
    Dwarf_Frame *frame = nullptr;
    // The library keeps what it read of a table in it: one thread reads the shared one at once.
    std::unique_lock<std::mutex> lock(library_lock(), std::defer_lock);
    // Only the .debug_frame table is shared between readers; the .eh_frame one belongs to this
    // reader and needs no lock.
    if (cfi == debug_frame_)
      lock.lock();
    const int status = dwarf_cfi_addrframe(cfi, address, &frame);
    if (lock.owns_lock())
      lock.unlock();
    if (status != 0)
      continue;
    const Frame_Base base = cfa_in_ebp_terms(frame);
    // The operations read above may lie inside the frame, so it is freed only after the base has
    // been copied out.
    std::free(frame);
    return base;
  }
  return {};
}

Frame_Base Storage_Reader::frame_base(Dwarf_Die *subprogram, Dwarf_Addr body) {
  Dwarf_Attribute attribute;
  Dwarf_Op *ops = nullptr;
  size_t count = 0;
  Dwarf_Op single;
  if (attribute_integrate(subprogram, DW_AT_frame_base, &attribute) == nullptr)
    return {};
  if (single_operation(&attribute, single)) {
    ops = &single;
    // For a location list, the expression in force at BODY is taken. One that covers the body's
    // start but has more than one operation is refused.
    count = 1;
  } else if (dwarf_getlocation_addr(&attribute, body, &ops, &count, 1) != 1 || count != 1) {
    return {};
  }
  switch (ops[0].atom) {
  case DW_OP_call_frame_cfa:
    return cfa_from_ebp(body);
  case DW_OP_breg0 + ebp:
    return {true, false, static_cast<int64_t>(ops[0].number)};
  case DW_OP_reg0 + ebp:
    return {true, false, 0};
  default:
    return {};
  }
}

std::optional<Storage> Storage_Reader::from_expression(const Dwarf_Op *ops, size_t count,
                                                       const Frame_Base *frame, const char *&why) {
  // A general reason is set first, and the branches that know a closer one replace it. It has a
  // meaning only when no storage is returned.
  why = "variables at locations other than a frame offset, a register or an address";
  // An object returned through the slot its caller passes: at the address a frame slot holds.
  if (count == 2 && ops[0].atom == DW_OP_fbreg && ops[1].atom == DW_OP_deref && frame != nullptr &&
      frame->known && !frame->indirect) {
    int64_t offset = 0;
    if (__builtin_add_overflow(frame->ebp_offset, static_cast<int64_t>(ops[0].number), &offset))
      return std::nullopt;
    return Storage{Storage::slot, offset};
  }
  if (count != 1)
    return std::nullopt;
  const Dwarf_Op &op = ops[0];
  if (op.atom == DW_OP_addr)
    return Storage{Storage::address, static_cast<int64_t>(op.number)};
  if (op.atom == DW_OP_fbreg) {
    if (frame == nullptr || !frame->known) {
      why = "variables relative to a frame base that is not EBP";
      return std::nullopt;
    }
    if (frame->indirect)
      return Storage{Storage::based, static_cast<int64_t>(op.number)};
    int64_t offset = 0;
    // With a CFA of EBP + 8, DW_OP_fbreg -20 becomes EBP - 12. The sum is checked because signed
    // overflow is undefined.
    if (__builtin_add_overflow(frame->ebp_offset, static_cast<int64_t>(op.number), &offset)) {
      why = "variables at frame offsets out of range";
      return std::nullopt;
    }
    return Storage{Storage::frame, offset};
  }
  if (op.atom == DW_OP_breg0 + ebp)
    return Storage{Storage::frame, static_cast<int64_t>(op.number)};
  // A function's own stack pointer, as its frame has it wherever its body runs.
  if (op.atom == DW_OP_breg0 + esp && frame != nullptr)
    return Storage{Storage::stack, static_cast<int64_t>(op.number)};
  if (op.atom >= DW_OP_reg0 && op.atom <= DW_OP_reg0 + last_general_register)
    return Storage{Storage::reg, op.atom - DW_OP_reg0};
  if (op.atom == DW_OP_regx && op.number <= last_general_register)
    return Storage{Storage::reg, static_cast<int64_t>(op.number)};
  if ((op.atom >= DW_OP_reg0 && op.atom <= DW_OP_reg31) || op.atom == DW_OP_regx)
    why = "variables in floating-point and vector registers";
  else if (op.atom >= DW_OP_breg0 && op.atom <= DW_OP_breg31)
    why = "variables relative to registers other than EBP";
  return std::nullopt;
}

std::optional<Storage> Storage_Reader::storage(Dwarf_Die *die, const Frame_Base *frame) {
  Dwarf_Attribute attribute;
  if (attribute_integrate(die, DW_AT_location, &attribute) == nullptr) {
    // A local without a location is still one of its function's: it is
    // listed, with no value.
    if (frame != nullptr)
      return Storage{Storage::nowhere, 0};
    dropped_->note("variables without a location");
    return std::nullopt;
  }
  const char *why = nullptr;
  Dwarf_Op single;
  if (!single_operation(&attribute, single)) {
    // An object returned through its caller's slot, in unoptimised code.
    Dwarf_Op *ops = nullptr;
    size_t count = 0;
    std::optional<Storage> slot;
    // A location list is not one place for the whole scope, so only a plain expression gets this
    // second try, and only its two-operation slot form is accepted.
    if (dwarf_whatform(&attribute) == DW_FORM_exprloc &&
        dwarf_getlocation(&attribute, &ops, &count) == 0 && count == 2)
      slot = from_expression(ops, count, frame, why);
    if (slot && slot->kind == Storage::slot)
      return slot;
    return std::nullopt;
  }
  std::optional<Storage> here = from_expression(&single, 1, frame, why);
  if (here && here->kind == Storage::reg)
    return std::nullopt;
  return here;
}

} // namespace dbgtwin
