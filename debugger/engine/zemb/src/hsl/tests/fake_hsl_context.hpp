// A context with registers by number and a block of memory at address 0x1000.
#pragma once

#include "cul/cul_buffer.hpp"
#include "hsl/hsl_machine.hpp"
#include "hsl/hsl_machine_expression.hpp"

#include <map>
#include <vector>

class Fake_HSL_Context : public HSL_Context {
public:
  Unsigned_Bits &read_memory(Unsigned_Bits &out, CUL_Buffer &buffer, const Unsigned_Bits &address,
                             const Unsigned_Bits &count) override {
    ++memory_reads;
    const uint32_t start = address.low_word();
    uint32_t n = 0;
    std::vector<uint8_t> bytes;
    // Stops at the first byte outside the block: with six bytes stored, four asked for at 0x1004
    // give two. The test against base comes before the subtraction, which would wrap for a lower
    // address.
    while (n < count.low_word() && start + n >= base && start + n - base < memory.size()) {
      bytes.push_back(memory[start + n - base]);
      ++n;
    }
    buffer.assign(bytes.data(), n);
    out = Unsigned_Bits(n);
    return out;
  }
  Unsigned_Bits &read_register(Unsigned_Bits &out, const HSL_Register &reg) override {
    ++register_reads;
    // Indexing the map creates a missing entry as 0, so a register that was not set reads as 0.
    out = Unsigned_Bits(registers[reg.number()]);
    return out;
  }

  static constexpr uint32_t base = 0x1000;
  std::map<uint32_t, uint32_t> registers;
  std::vector<uint8_t> memory;
  // The counters let a test check how often evaluation went to the context.
  int memory_reads = 0;
  int register_reads = 0;
};
