// Instruction boundaries of a range of debuggee code.
#pragma once

#include "cul/unsigned_bits.hpp"

#include <cstdint>
#include <memory>

template <class T> class CUL_Value_List;

class Code_Range_Map {
public:
  Code_Range_Map(std::uint8_t kind, std::uint32_t length, const Unsigned_Bits &start)
      : kind_(kind), length_(length), start_(start) {}

  // Address of instruction `index`; status 1 and address 0 when index is not below count.
  virtual Unsigned_Bits address_at(std::uint32_t index, std::uint32_t &status) const = 0;
  virtual std::unique_ptr<Code_Range_Map> clone() const = 0;
  // Number of the instruction holding `address`; status 6 and 0 outside the range.
  virtual std::uint32_t index_of(const Unsigned_Bits &address, std::uint32_t &status) const = 0;
  virtual std::uint32_t count() const = 0;
  // Byte offsets from the start of instructions first to last (inclusive).
  virtual void append_offsets(CUL_Value_List<std::uint32_t> &list, std::uint32_t first,
                              std::uint32_t last) const = 0;
  virtual ~Code_Range_Map() = default;

  std::uint8_t kind() const { return kind_; }
  std::uint32_t length() const { return length_; }
  const Unsigned_Bits &start() const { return start_; }

private:
  std::uint8_t kind_;
  std::uint32_t length_;
  Unsigned_Bits start_;
};
