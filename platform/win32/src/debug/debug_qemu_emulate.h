// A few simple i386 instructions carried out here, as the processor would:
// a step past a breakpoint whose instruction is one of them needs no stop
// of the stub. Anything not decoded exactly is left to a real step.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace win32::debug {

// The registers such an instruction reads and writes; r in encoding order
// (eax ecx edx ebx esp ebp esi edi).
struct EmulatedRegisters {
  uint32_t r[8] = {};
  uint32_t eip = 0;
  uint32_t eflags = 0;
  bool operator==(const EmulatedRegisters &) const = default;
};

// What the instruction did: its registers after it, and the one store it
// made, if any.
struct EmulatedEffect {
  EmulatedRegisters registers;
  uint32_t store_address = 0;
  std::vector<uint8_t> store; // empty when it stores nothing
};

// SIZE bytes of the program's memory at ADDRESS; nullopt when unreadable.
using EmulatedMemory = std::function<std::optional<std::vector<uint8_t>>(uint32_t, uint32_t)>;

// The longest instruction there is.
constexpr uint32_t kLongestInstruction = 15;

// The effect of the instruction at the start of CODE, run from REGISTERS,
// its loads read through MEMORY; nullopt when it is not one of the forms
// carried out here or a load failed (a real step then faults as it must).
std::optional<EmulatedEffect> emulate(std::span<const uint8_t> code,
                                      const EmulatedRegisters &registers,
                                      const EmulatedMemory &memory);

// The memory access that made the instruction at the start of CODE fault,
// when it is one of the forms above: the first of its loads that MEMORY
// cannot read, or else its store.
struct FaultingAccess {
  uint32_t address = 0;
  bool write = false;
};
std::optional<FaultingAccess> faulting_access(std::span<const uint8_t> code,
                                              const EmulatedRegisters &registers,
                                              const EmulatedMemory &memory);

// The divisor of the div or idiv at the start of CODE, of the operand's
// width; nullopt for any other instruction or an operand MEMORY cannot read.
std::optional<uint32_t> divisor(std::span<const uint8_t> code, const EmulatedRegisters &registers,
                                const EmulatedMemory &memory);

} // namespace win32::debug
