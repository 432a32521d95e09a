// The i386 instruction set object.
#include "idsl/intel_instruction_set.hpp"

#include "cul/cul_buffer.hpp"
#include "cul/cul_list.hpp"
#include "idsl/instruction_length_map.hpp"
#include "idsl/x86_instruction.hpp"

void Intel_Instruction_Set::disassemble_block(CUL_Pointer_List<Instruction_Info> &out,
                                              const CUL_Buffer &code, const Unsigned_Bits *start,
                                              std::uint32_t offset, std::uint8_t address_mode,
                                              std::uint8_t text_mode,
                                              const Instruction_Info *previous) const {
  // An offset at or past the end gives nothing (the remaining count would wrap).
  if (!code.bytes() || offset >= code.length())
    return;
  const std::uint32_t n = code.length() - offset;
  const std::uint8_t *bytes = code.bytes() + offset;
  std::uint32_t address = start ? start->low_word() : 0;
  std::uint32_t mode = x86_mode_flags_for(address_mode);
  out.reserve(n / 4);

  bool after_mov_ss = false;
  if (auto *x86 = dynamic_cast<const X86_Instruction *>(previous))
    after_mov_ss = x86->is_mov_ss();
  for (std::uint32_t done = 0; done < n;) {
    auto instruction = std::make_unique<X86_Instruction>(bytes + done, n - done, address, mode,
                                                         after_mov_ss, text_mode);
    after_mov_ss = instruction->is_mov_ss();
    std::uint32_t length = instruction->length();
    out.append(instruction.release()); // the caller owns the instructions
    done += length;
    address += length;
  }
}

std::unique_ptr<Code_Range_Map>
Intel_Instruction_Set::make_length_map(const CUL_Buffer &code, const Unsigned_Bits *start,
                                       std::uint32_t offset, std::uint8_t address_mode) const {
  return std::make_unique<Instruction_Length_Map>(code, offset, start, address_mode);
}
