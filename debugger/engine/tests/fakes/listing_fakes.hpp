// A scripted listing source: debuggee memory as byte regions, the real i386
// decoder, and names given by the test.
#pragma once

#include "model/views/part_listing.hpp"

#include "cul/cul_buffer.hpp"
#include "idsl/intel_instruction_set.hpp"

#include <cstdint>
#include <map>
#include <vector>

class Scripted_Listing_Source : public Listing_Source {
public:
  // Null stands for a target without a disassembler; otherwise the pointer is borrowed from the
  // member.
  const Unsigned_Bits_Holder *disassembler() override {
    return has_disassembler ? &instruction_set : nullptr;
  }
  std::vector<Code_Range> code_ranges() override { return ranges; }
  // The whole read must lie in one region; adjacent regions are not joined. With 16 bytes at
  // 0x1000, 8 bytes at 0x1008 are read and 8 at 0x1009 fail. A failed read counts too and leaves
  // out alone.
  bool read_code(CUL_Buffer &out, uint32_t address, uint32_t length) override {
    ++read_count;
    for (const auto &[start, bytes] : memory) {
      // Summed in 64 bits: 0xFFFFFFF0 plus 0x20 would wrap to 0x10 in 32 bits and seem to fit.
      if (address >= start && uint64_t{address} + length <= uint64_t{start} + bytes.size()) {
        out.assign(bytes.data() + (address - start), length);
        return true;
      }
    }
    return false;
  }
  bool segmented_text(uint32_t address, IString &text) override {
    auto found = segmented.find(address);
    if (found == segmented.end())
      return false;
    text = found->second;
    return true;
  }
  std::vector<Entry_Start> entry_starts() override { return entries; }
  // An unknown address gives an empty name, not a failure.
  IString function_name_at(uint32_t address) override {
    auto found = foreign_functions.find(address);
    return found == foreign_functions.end() ? IString() : found->second;
  }
  IString code_name_at(uint32_t address) override {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", address);
    return IString(text);
  }
  IString message_text(uint32_t number) override {
    return IString("message " + std::to_string(number));
  }

  // Adds a range of code and its bytes.
  void add_code(uint32_t start, std::vector<uint8_t> bytes, bool sixteen_bit = false) {
    // Comes before the move below, after which bytes no longer has its size.
    ranges.push_back({start, static_cast<uint32_t>(bytes.size()), sixteen_bit});
    memory[start] = std::move(bytes);
  }

  Intel_Instruction_Set instruction_set;
  bool has_disassembler = true;
  std::vector<Code_Range> ranges;
  std::map<uint32_t, std::vector<uint8_t>> memory;
  std::map<uint32_t, IString> segmented;
  std::vector<Entry_Start> entries;
  std::map<uint32_t, IString> foreign_functions;
  uint32_t read_count = 0;
};
