// Length map: decodes a code range once and keeps four bits per instruction.
#include "idsl/instruction_length_map.hpp"

#include "cul/cul_buffer.hpp"
#include "idsl/intel_instruction_set.hpp"
#include "idsl/x86_decoder.hpp"

namespace {

constexpr std::uint32_t per_checkpoint = 64;
constexpr std::uint32_t per_word = 8;

std::uint32_t covered_length(const CUL_Buffer &code, std::uint32_t offset) {
  if (!code.bytes() || offset >= code.length())
    return 0;
  return code.length() - offset;
}

} // namespace

Instruction_Length_Map::Instruction_Length_Map(const CUL_Buffer &code, std::uint32_t offset,
                                               const Unsigned_Bits *start, std::uint8_t kind)
    : Code_Range_Map(kind, covered_length(code, offset), start ? *start : Unsigned_Bits(0u)),
      checkpoints_((covered_length(code, offset) / 3 + 63) / 64),
      packed_lengths_((covered_length(code, offset) / 3 + 7) / 8),
      start_word_(start ? start->low_word() : 0) {
  std::uint32_t length = this->length();
  if (length == 0)
    return;
  std::uint32_t mode = x86_mode_flags_for(kind);
  const std::uint8_t *bytes = code.bytes() + offset;
  std::uint32_t word = 0;
  // Walk by byte offset, so a range ending at the top of the address space cannot wrap.
  for (std::uint32_t at = 0; at < length;) {
    if (count_ % per_checkpoint == 0)
      checkpoints_.append(start_word_ + at);
    std::uint32_t n = 0, instruction_kind = 0, value = 0;
    scan_instruction(bytes + at, length - at, start_word_ + at, mode, &n, &instruction_kind,
                     &value);
    word = (word << 4) | (n - 1);
    ++count_;
    if (count_ % per_word == 0) {
      packed_lengths_.append(word);
      word = 0;
    }
    at += n;
  }
  if (count_ % per_word != 0) {
    word <<= 4 * (per_word - count_ % per_word);
    packed_lengths_.append(word);
  }
}

std::uint32_t Instruction_Length_Map::length_of(std::uint32_t index) const {
  std::uint32_t word = packed_lengths_.at(index / per_word);
  return ((word >> (4 * (per_word - 1 - index % per_word))) & 15) + 1;
}

// Offset from the start of instruction `index` (below count).
std::uint32_t Instruction_Length_Map::offset_of(std::uint32_t index) const {
  std::uint32_t first = index / per_checkpoint * per_checkpoint;
  std::uint32_t offset = checkpoints_.at(index / per_checkpoint) - start_word_;
  std::uint32_t i = first;
  for (; i + per_word <= index; i += per_word) {
    std::uint32_t word = packed_lengths_.at(i / per_word);
    for (int k = 0; k < 8; ++k, word >>= 4)
      offset += (word & 15) + 1;
  }
  for (; i < index; ++i)
    offset += length_of(i);
  return offset;
}

Unsigned_Bits Instruction_Length_Map::address_at(std::uint32_t index, std::uint32_t &status) const {
  if (index >= count_) {
    status = 1;
    return Unsigned_Bits(0u);
  }
  status = 0;
  return Unsigned_Bits(start_word_ + offset_of(index));
}

std::unique_ptr<Code_Range_Map> Instruction_Length_Map::clone() const {
  return std::make_unique<Instruction_Length_Map>(*this);
}

std::uint32_t Instruction_Length_Map::index_of(const Unsigned_Bits &address,
                                               std::uint32_t &status) const {
  std::uint32_t target = address.low_word() - start_word_;
  if (count_ == 0 || target >= length()) {
    status = 6;
    return 0;
  }
  status = 0;
  // Last checkpoint not above the address.
  std::uint32_t low = 0, high = checkpoints_.count();
  while (high - low > 1) {
    std::uint32_t middle = (low + high) / 2;
    if (checkpoints_.at(middle) - start_word_ > target)
      high = middle;
    else
      low = middle;
  }
  std::uint32_t index = low * per_checkpoint;
  std::uint32_t offset = checkpoints_.at(low) - start_word_;
  // Whole words first, then instruction by instruction.
  while (index + per_word <= count_) {
    std::uint32_t word = packed_lengths_.at(index / per_word), sum = 0;
    for (int k = 0; k < 8; ++k, word >>= 4)
      sum += (word & 15) + 1;
    if (offset + sum > target)
      break;
    offset += sum;
    index += per_word;
  }
  for (;;) {
    std::uint32_t n = length_of(index);
    if (target < offset + n || index + 1 >= count_)
      return index;
    offset += n;
    ++index;
  }
}

void Instruction_Length_Map::append_offsets(CUL_U32_List &list, std::uint32_t first,
                                            std::uint32_t last) const {
  if (count_ == 0 || first >= count_ || last <= first)
    return;
  if (last >= count_)
    last = count_ - 1;
  list.reserve(last - first + 1);
  std::uint32_t offset = offset_of(first);
  for (std::uint32_t i = first; i <= last; ++i) {
    list.append(offset);
    offset += length_of(i);
  }
}
