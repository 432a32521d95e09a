// One decoded i386 instruction of the debuggee.
#pragma once

#include "cul/unsigned_bits.hpp"
#include "idsl/instruction_info.hpp"

#include <cstdint>
#include <memory>

class X86_Instruction : public Instruction_Info {
public:
  // Listing line: mnemonic column of 12, operands of up to 60, NUL.
  static constexpr std::uint32_t listing_size = 12 + 60 + 1;

  // Decodes the instruction at `bytes`, of which `available` may be read.
  X86_Instruction(const std::uint8_t *bytes, std::uint32_t available, std::uint32_t address,
                  std::uint32_t mode_flags, bool after_mov_ss, std::uint8_t text_mode);
  ~X86_Instruction() override;

  const Unsigned_Bits &address() const override { return address_; }
  const std::uint8_t *bytes() const override { return bytes_.get(); }
  bool falls_through() const override;
  void append_operand_text(IString &text) const override;
  void append_listing_text(IString &text) override;
  bool is_transfer() const override;
  bool is_call() const override;
  bool is_breakpoint_instruction() const override;
  bool is_step_boundary() const override;
  bool is_valid() const override;
  void append_hex_text(IString &text) const override;
  void append_mnemonic_text(IString &text) const override;
  std::uint32_t length() const override { return length_; }
  const Unsigned_Bits *memory_operand_address() const override {
    return memory_operand_address_.get();
  }
  const Unsigned_Bits *target() const override { return target_.get(); }

  bool is_mov_ss() const;
  bool is_conditional_jump() const;
  std::uint32_t kind() const { return kind_; }
  std::uint32_t mode_flags() const { return mode_flags_; }
  bool after_mov_ss() const { return after_mov_ss_; }
  bool keeps_listing() const { return text_ != nullptr; }

private:
  // Index of the first byte after any 66/67 prefixes, or copy size when there is none.
  std::uint32_t first_after_size_prefixes() const;
  void build_listing(char *buffer) const;

  Unsigned_Bits address_;
  std::uint32_t mode_flags_;
  std::unique_ptr<std::uint8_t[]> bytes_;
  std::uint32_t copied_ = 0; // length, but at least two bytes
  std::unique_ptr<char[]> text_;
  std::uint8_t text_mode_;
  bool after_mov_ss_;
  std::uint32_t length_ = 0;
  std::unique_ptr<Unsigned_Bits> target_;
  std::unique_ptr<Unsigned_Bits> memory_operand_address_;
  std::uint32_t kind_ = 0;
};
