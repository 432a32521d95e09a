/*
 * Keeps a copy of one thread's CONTEXT and reads or changes single registers in it, using
 * nt_register_map to find their place. A change goes through fetch(), set_register_value() and
 * store(). The copy is loaded only when stale_ is set, and store() sets it again, so the next
 * fetch() sees what the thread really holds. Linear code addresses are EIP plus the base of the CS
 * segment.
 */
#include "nt/nt_register_context.hpp"

#include "hsl/hsl_machine.hpp"
#include "model/registers/intel_registers.hpp"
#include "nt/nt_register_map.hpp"
#include "nt/nt_thread.hpp"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t context_flags = CONTEXT_ALL | CONTEXT_EXTENDED_REGISTERS;

// Relies on ST0 to ST7 having consecutive numbers.
bool is_stack_register(uint32_t number) { return number >= reg_ST0 && number <= reg_ST7; }

// A register held whole in its member (x87 and SSE), not as bits of a word.
bool is_wide(const NT_Register_Map_Row &row) { return row.member_size > 4; }

// C3 sits at bit 14, six above C2; the value is C3 C2 C1 C0.
uint32_t condition_code_value(uint32_t bits) { return (bits & 7) | ((bits >> 3) & 8); }
// The inverse of condition_code_value: 9, which is C3 and C0, becomes 0x41, and 0x41 reads back as
// 9.
uint32_t condition_code_bits(uint32_t value) { return ((value & 8) << 3) | (value & 7); }

// The index is the x87 two-bit tag: 0 valid, 1 zero, 2 special, 3 empty. The mask drops the tags
// of higher registers that the caller's shift leaves in.
uint8_t tag_class_of(uint32_t tag) {
  static const uint8_t classes[4] = {0, 4, 3, 5};
  return classes[tag & 3];
}

} // namespace

// Each row gathers what belongs to one hardware breakpoint: address, length, access kind, local
// enable and hit bit.
NT_Register_Context::NT_Register_Context(NT_Thread &owner)
    : machine_(owner.machine_description()),
      owner_(owner), slots_{{{reg_DR0, reg_LEN0, reg_RW0, reg_L0, reg_B0},
                             {reg_DR1, reg_LEN1, reg_RW1, reg_L1, reg_B1},
                             {reg_DR2, reg_LEN2, reg_RW2, reg_L2, reg_B2},
                             {reg_DR3, reg_LEN3, reg_RW3, reg_L3, reg_B3}}} {
  context_.ContextFlags = context_flags;
}

uint16_t NT_Register_Context::fetch() {
  if (stale_ == 0)
    return 0;
  // On failure the copy stays stale, so the next call tries again.
  if (!GetThreadContext(owner_.thread_handle(), &context_))
    return 2;
  context_.ContextFlags = context_flags;
  stale_ = 0;
  return 0;
}

uint16_t NT_Register_Context::store() {
  // Set whether or not the write succeeds, so a refused change does not linger in the copy.
  stale_ = 1;
  return SetThreadContext(owner_.thread_handle(), &context_) ? 0 : 1;
}

// Reads the copy as it stands, so callers fetch() first; a number outside the map reads as 0.
Unsigned_Bits &NT_Register_Context::register_value(uint32_t number, Unsigned_Bits &out) const {
  if (number >= intel_register_number_count)
    return out = Unsigned_Bits(0u);
  const NT_Register_Map_Row &row = nt_register_map[number];
  const auto *record = reinterpret_cast<const uint8_t *>(&context_);
  if (is_wide(row))
    return out = Unsigned_Bits(record + row.member, row.width);
  uint32_t word;
  std::memcpy(&word, record + row.member, 4);
  // With mask 0x100 and bit position 8, the word 0x346 gives 1.
  uint32_t value = (word & row.mask) >> row.bit_position;
  if (number == reg_CC)
    value = condition_code_value(value);
  if (row.width == 32)
    return out = Unsigned_Bits(value);
  return out = Unsigned_Bits(&value, row.width);
}

void NT_Register_Context::set_register_value(uint32_t number, const Unsigned_Bits &value) {
  if (number >= intel_register_number_count)
    return;
  const NT_Register_Map_Row &row = nt_register_map[number];
  auto *record = reinterpret_cast<uint8_t *>(&context_);
  if (is_wide(row)) {
    // The zero filling clears the rest of the member when the value is shorter than it.
    uint8_t bytes[16] = {};
    std::memcpy(bytes, value.resolved(), std::min<uint32_t>(value.byte_count(), row.member_size));
    std::memcpy(record + row.member, bytes, row.member_size);
    return;
  }
  uint32_t v = value.low_word();
  if (number == reg_CC)
    v = condition_code_bits(v);
  uint32_t word;
  std::memcpy(&word, record + row.member, 4);
  // Neighbouring bits keep their values and surplus bits of v are cut off: writing 2 to a one-bit
  // flag stores 0.
  word = (word & ~row.mask) | ((v << row.bit_position) & row.mask);
  std::memcpy(record + row.member, &word, 4);
}

uint16_t NT_Register_Context::read_register(const HSL_Register &reg, Unsigned_Bits &value,
                                            uint8_t &tag_class) {
  if (fetch() != 0)
    return 2;
  const uint32_t number = reg.number();
  register_value(number, value);
  tag_class = 0;
  if (is_stack_register(number)) {
    Unsigned_Bits status, tags;
    // Stack registers are numbered from TOP, bits 11 to 13 of the status word, but tags go by
    // physical register. With TOP 6, ST3 is physical register 1, whose tag is in bits 2 and 3.
    const uint32_t top = (register_value(reg_FPSW, status).low_word() >> 11) & 7;
    const uint32_t physical = (top + number - reg_ST0) & 7;
    tag_class = tag_class_of(register_value(reg_FPTW, tags).low_word() >> (2 * physical));
  }
  return 0;
}

uint16_t NT_Register_Context::write_register(const HSL_Register &reg, const Unsigned_Bits &value) {
  if (reg.is_instruction_pointer()) {
    owner_.set_pc(Unsigned_Bits(value.low_word()));
    return 0;
  }
  if (fetch() != 0)
    return 1;
  set_register_value(reg.number(), value);
  const uint16_t code = store();
  // A stack worked out from the old EBP or ESP no longer holds.
  if (reg.name() == "EBP" || reg.name() == "ESP")
    owner_.forget_stack();
  return code;
}

uint16_t NT_Register_Context::write_number(uint32_t number, const Unsigned_Bits &value) {
  // Going through write_register keeps its handling of the instruction pointer and of EBP and ESP;
  // a number the machine description lacks is written straight to the copy.
  if (machine_ != nullptr)
    if (const HSL_Register *reg = machine_->register_at(number))
      return write_register(*reg, value);
  if (fetch() != 0)
    return 1;
  set_register_value(number, value);
  return store();
}

BOOL NT_Register_Context::selector_base(uint32_t selector, uint32_t &base) const {
  LDT_ENTRY entry{};
  const BOOL found = GetThreadSelectorEntry(owner_.thread_handle(), selector, &entry);
  // The descriptor scatters the base: BaseLow 0x5678, BaseMid 0x34 and BaseHi 0x12 give
  // 0x12345678. A failed lookup leaves base untouched.
  if (found)
    base = uint32_t(entry.BaseLow) | uint32_t(entry.HighWord.Bytes.BaseMid) << 16 |
           uint32_t(entry.HighWord.Bytes.BaseHi) << 24;
  return found;
}

BOOL NT_Register_Context::selector_limit(uint32_t selector, uint32_t &limit) const {
  LDT_ENTRY entry{};
  const BOOL found = GetThreadSelectorEntry(owner_.thread_handle(), selector, &entry);
  // Only the low four bits of Flags2 belong to the limit: LimitLow 0xFFFF with Flags2 0xCF gives
  // 0xFFFFF.
  if (found)
    limit = uint32_t(entry.LimitLow) | uint32_t(entry.HighWord.Bytes.Flags2 & 0x0F) << 16;
  return found;
}

BOOL NT_Register_Context::linear_address(uint32_t selector, uint32_t offset,
                                         Unsigned_Bits &out) const {
  uint32_t base = 0;
  const BOOL found = selector_base(selector, base);
  if (found)
    out = Unsigned_Bits(base + offset);
  return found;
}

uint16_t NT_Register_Context::linear_pc(Unsigned_Bits &out) {
  if (fetch() != 0)
    return 2;
  Unsigned_Bits cs, eip;
  register_value(reg_CS, cs);
  register_value(reg_EIP, eip);
  return linear_address(cs.low_word(), eip.low_word(), out) ? 0 : 2;
}

uint16_t NT_Register_Context::set_linear_pc(const Unsigned_Bits &address) {
  if (fetch() != 0)
    return 1;
  Unsigned_Bits cs;
  register_value(reg_CS, cs);
  uint32_t base = 0;
  if (!selector_base(cs.low_word(), base))
    return 1;
  if (fetch() != 0)
    return 1;
  // The reverse of linear_pc: with a CS base of 0x10000, address 0x11234 is stored as EIP 0x1234.
  set_register_value(reg_EIP, Unsigned_Bits(address.low_word() - base));
  return store();
}

// With TF set, the processor raises a single-step exception after the next instruction.
uint16_t NT_Register_Context::set_trap_flag() { return write_number(reg_TF, Unsigned_Bits(1u)); }

uint16_t NT_Register_Context::clear_trap_flag() { return write_number(reg_TF, Unsigned_Bits(0u)); }

// The processor does not clear the hit bits in DR6 itself, so an old cause would show up again at
// the next debug exception.
uint16_t NT_Register_Context::clear_dr6() { return write_number(reg_DR6, Unsigned_Bits(0u)); }
