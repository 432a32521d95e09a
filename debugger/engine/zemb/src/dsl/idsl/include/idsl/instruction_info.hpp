// What stepping, breakpoints and the disassembly views ask of one decoded instruction.
#pragma once

#include <cstdint>

// Gives callers one abstract view of an instruction, whose address, bytes, control-flow answers
// and text every concrete class must supply.
class IString;
class Unsigned_Bits;
class HSL_Machine_Expression;

class Instruction_Info {
public:
  virtual const Unsigned_Bits &address() const = 0;
  virtual const std::uint8_t *bytes() const = 0;
  virtual bool falls_through() const = 0;
  virtual void append_operand_text(IString &text) const = 0;
  // Not const, unlike the other append calls, so it cannot be called on the const previous
  // instruction that disassemble_block receives.
  virtual void append_listing_text(IString &text) = 0;
  virtual bool is_transfer() const = 0;
  virtual bool is_call() const = 0;
  virtual bool is_breakpoint_instruction() const = 0;
  virtual bool is_step_boundary() const = 0;
  virtual bool is_valid() const = 0;
  virtual void append_hex_text(IString &text) const = 0;
  virtual void append_mnemonic_text(IString &text) const = 0;
  virtual std::uint32_t length() const = 0;
  // Null unless overridden, as with the next two, so callers must test the pointer first.
  virtual const Unsigned_Bits *memory_operand_address() const { return nullptr; }
  virtual const Unsigned_Bits *target() const { return nullptr; }
  virtual const HSL_Machine_Expression *machine_expression() const { return nullptr; }
  virtual ~Instruction_Info() = default;
};
