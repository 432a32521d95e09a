// Code range map that keeps four bits per instruction and a checkpoint every 64 instructions.
#pragma once

#include "cul/cul_list.hpp"
#include "idsl/code_range_map.hpp"

class CUL_Buffer;

class Instruction_Length_Map : public Code_Range_Map {
public:
  // Covers the buffer's bytes from `offset`; nothing when the offset is at or past the end.
  Instruction_Length_Map(const CUL_Buffer &code, std::uint32_t offset, const Unsigned_Bits *start,
                         std::uint8_t kind);
  Instruction_Length_Map(const Instruction_Length_Map &other) = default;

  Unsigned_Bits address_at(std::uint32_t index, std::uint32_t &status) const override;
  std::unique_ptr<Code_Range_Map> clone() const override;
  std::uint32_t index_of(const Unsigned_Bits &address, std::uint32_t &status) const override;
  std::uint32_t count() const override { return count_; }
  void append_offsets(CUL_U32_List &list, std::uint32_t first, std::uint32_t last) const override;

  std::uint32_t checkpoint_count() const { return checkpoints_.count(); }
  std::uint32_t word_count() const { return packed_lengths_.count(); }

private:
  std::uint32_t length_of(std::uint32_t index) const;
  std::uint32_t offset_of(std::uint32_t index) const;

  CUL_U32_List checkpoints_;
  CUL_U32_List packed_lengths_;
  std::uint32_t count_ = 0;
  std::uint32_t start_word_;
};
