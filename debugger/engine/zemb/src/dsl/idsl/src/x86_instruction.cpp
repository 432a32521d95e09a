// Instruction objects: decoding at construction, stepping predicates and texts.
#include "idsl/x86_instruction.hpp"

#include "idsl/x86_decoder.hpp"
#include "istring.hpp"

#include <algorithm>
#include <cstring>

X86_Instruction::X86_Instruction(const std::uint8_t *bytes, std::uint32_t available,
                                 std::uint32_t address, std::uint32_t mode_flags, bool after_mov_ss,
                                 std::uint8_t text_mode)
    : address_(address), mode_flags_(mode_flags), text_mode_(text_mode),
      after_mov_ss_(after_mov_ss) {
  std::uint32_t value = 0;
  scan_instruction(bytes, available, address, mode_flags, &length_, &kind_, &value);

  // Keep at least two bytes (the next source byte when there is one, else 0), so the
  // predicates that look past an opcode stay inside the copy.
  copied_ = std::max<std::uint32_t>(length_, 2);
  bytes_ = std::make_unique<std::uint8_t[]>(copied_);
  std::memcpy(bytes_.get(), bytes, std::min(copied_, available));

  if (address != x86_no_address) {
    switch (kind_) {
    case kind_relative_jump:
    case kind_relative_call:
      target_ = std::make_unique<Unsigned_Bits>(address + length_ + value);
      break;
    case kind_far_direct_jump:
    case kind_far_direct_call:
      target_ = std::make_unique<Unsigned_Bits>(value);
      break;
    case kind_indirect_jump_mod0:
    case kind_far_indirect_jump:
    case kind_indirect_call_mod0:
    case kind_far_indirect_call:
      memory_operand_address_ = std::make_unique<Unsigned_Bits>(value);
      break;
    default:
      break;
    }
  }
  if (text_mode_ == 2) {
    text_ = std::make_unique<char[]>(listing_size);
    build_listing(text_.get());
  }
}

X86_Instruction::~X86_Instruction() = default;

bool X86_Instruction::is_valid() const { return kind_ != kind_invalid; }

bool X86_Instruction::is_transfer() const {
  return is_valid() && ((kind_ >= kind_relative_jump && kind_ <= kind_interrupt) ||
                        (kind_ >= kind_return && kind_ <= kind_interrupt_return));
}

bool X86_Instruction::is_call() const {
  return is_valid() && kind_ >= kind_relative_call && kind_ <= kind_far_direct_call;
}

bool X86_Instruction::is_conditional_jump() const {
  if (!is_valid() || kind_ != kind_relative_jump)
    return false;
  std::uint32_t i = 0;
  while (i < length_) {
    std::uint8_t b = bytes_[i];
    if (b != 0x66 && b != 0x67 && b != 0x26 && b != 0x2E && b != 0x36 && b != 0x3E)
      break;
    ++i;
  }
  if (i >= length_)
    return false;
  std::uint8_t b = bytes_[i];
  if ((b >= 0x70 && b <= 0x7F) || (b >= 0xE0 && b <= 0xE3))
    return true;
  return b == 0x0F && i + 1 < length_ && bytes_[i + 1] >= 0x80 && bytes_[i + 1] <= 0x8F;
}

bool X86_Instruction::falls_through() const { return !(is_transfer() && !is_conditional_jump()); }

bool X86_Instruction::is_breakpoint_instruction() const { return bytes_[0] == 0xCC; }

std::uint32_t X86_Instruction::first_after_size_prefixes() const {
  std::uint32_t i = 0;
  while (i < copied_ && (bytes_[i] == 0x66 || bytes_[i] == 0x67))
    ++i;
  return i;
}

bool X86_Instruction::is_mov_ss() const {
  std::uint32_t i = first_after_size_prefixes();
  return i + 1 < copied_ && bytes_[i] == 0x8E && ((bytes_[i + 1] >> 3) & 7) == 2;
}

bool X86_Instruction::is_step_boundary() const {
  std::uint32_t i = first_after_size_prefixes();
  if (i >= copied_)
    return true;
  std::uint8_t b = bytes_[i];
  int reg = i + 1 < copied_ ? (bytes_[i + 1] >> 3) & 7 : -1;
  if (b == 0x17 || b == 0xA9)
    return false;
  if (b == 0x8E && reg == 2)
    return false;
  if (b == 0x8B && reg == 4 && after_mov_ss_)
    return false;
  return true;
}

// Mnemonic padded to 12 columns, then the operands.
void X86_Instruction::build_listing(char *buffer) const {
  std::memset(buffer, 0, listing_size);
  char mnemonic[x86_mnemonic_text_size];
  disassemble_bytes(bytes_.get(), length_, address_.low_word(), mode_flags_, mnemonic, buffer + 12,
                    nullptr, is_valid());
  std::size_t n = std::strlen(mnemonic);
  std::memcpy(buffer, mnemonic, n);
  std::fill(buffer + n, buffer + 12, ' ');
}

void X86_Instruction::append_listing_text(IString &text) {
  if (text_) {
    text += text_.get();
    return;
  }
  auto buffer = std::make_unique<char[]>(listing_size);
  build_listing(buffer.get());
  text += buffer.get();
  if (text_mode_ != 1)
    text_ = std::move(buffer);
}

void X86_Instruction::append_hex_text(IString &text) const {
  char hex[x86_hex_text_size];
  disassemble_bytes(bytes_.get(), length_, address_.low_word(), mode_flags_, nullptr, nullptr, hex,
                    is_valid());
  text += hex;
}

void X86_Instruction::append_mnemonic_text(IString &text) const {
  char mnemonic[x86_mnemonic_text_size];
  disassemble_bytes(bytes_.get(), length_, address_.low_word(), mode_flags_, mnemonic, nullptr,
                    nullptr, is_valid());
  text += mnemonic;
}

void X86_Instruction::append_operand_text(IString &text) const {
  char operands[x86_operand_text_size];
  disassemble_bytes(bytes_.get(), length_, address_.low_word(), mode_flags_, nullptr, operands,
                    nullptr, is_valid());
  text += operands;
}
