// Named machine object holding an Unsigned_Bits value; the instruction set derives from it.
#pragma once

#include "cul/unsigned_bits.hpp"
#include "idsl/code_range_map.hpp"
#include "istring.hpp"

#include <cstdint>
#include <memory>

class CUL_Buffer;
class Instruction_Info;
template <class T> class CUL_Value_List;

class Unsigned_Bits_Holder {
public:
  Unsigned_Bits_Holder(const char *name, const Unsigned_Bits &value);
  virtual ~Unsigned_Bits_Holder();

  // Appends one new instruction object per instruction of `code` from `offset` on; the caller
  // owns the list and the instructions.
  virtual void disassemble_block(CUL_Value_List<Instruction_Info *> &out, const CUL_Buffer &code,
                                 const Unsigned_Bits *start, std::uint32_t offset,
                                 std::uint8_t address_mode, std::uint8_t text_mode,
                                 const Instruction_Info *previous) const = 0;
  // A new map of the instruction boundaries of `code` from `offset` on.
  virtual std::unique_ptr<Code_Range_Map> make_length_map(const CUL_Buffer &code,
                                                          const Unsigned_Bits *start,
                                                          std::uint32_t offset,
                                                          std::uint8_t address_mode) const = 0;
  virtual std::uint32_t query_word() const { return 0; }

  const Unsigned_Bits &value() const { return value_; }
  const IString &name() const { return name_; }

private:
  Unsigned_Bits value_;
  IString name_;
  std::uint32_t word_ = 0;
};

using Instruction_Set = Unsigned_Bits_Holder;
