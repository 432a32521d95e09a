// The i386 instruction set: code bytes to instruction objects and length maps.
#pragma once

#include "idsl/unsigned_bits_holder.hpp"

class Intel_Instruction_Set : public Unsigned_Bits_Holder {
public:
  Intel_Instruction_Set() : Unsigned_Bits_Holder("Intel", Unsigned_Bits(16u)) {}

  void disassemble_block(CUL_Value_List<Instruction_Info *> &out, const CUL_Buffer &code,
                         const Unsigned_Bits *start, std::uint32_t offset,
                         std::uint8_t address_mode, std::uint8_t text_mode,
                         const Instruction_Info *previous) const override;
  std::unique_ptr<Code_Range_Map> make_length_map(const CUL_Buffer &code,
                                                  const Unsigned_Bits *start, std::uint32_t offset,
                                                  std::uint8_t address_mode) const override;
};

// Decoder mode flags for an address mode (0 and 2 are 32-bit code).
inline std::uint32_t x86_mode_flags_for(std::uint8_t address_mode) {
  return (address_mode == 0 || address_mode == 2) ? 7u : 6u;
}
