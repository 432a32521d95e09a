// One frame of a debuggee thread's call stack: four debuggee addresses and
// the frame's words, as the call-stack walk finds them.
#pragma once

#include "idsl/location.hpp"

#include <cstdint>
#include <memory>

class Address_Space;
class Debug_Module;
class Unsigned_Bits;
struct Entry_Record;

// The registers of a frame's own code, as the walk restores them from the
// call-frame information: EAX to EDI (DWARF's i386 registers 0 to 7), EIP
// (8), and the frame's canonical frame address (CFA), the stack pointer of
// its caller. The innermost frame has every register; an outer frame those
// its callee saved or kept.
struct Frame_Registers {
  static constexpr unsigned count = 9;
  static constexpr unsigned eip = 8;
  static constexpr unsigned esp = 4;
  uint32_t value[count] = {};
  uint16_t known = 0; // a bit a register
  uint32_t cfa = 0;
  bool cfa_known = false;
  // Whether the frame was found from the call-frame information (else from
  // the chain of saved frame pointers, which restores nothing).
  bool unwound = false;
  // A function that ended in a jump to the one it called (a tail call): it
  // stands at its jump and is never returned to.
  bool tail_call = false;

  bool has(unsigned number) const { return number < count && (known & (1u << number)) != 0; }
  void set(unsigned number, uint32_t v) {
    if (number >= count)
      return;
    value[number] = v;
    known = uint16_t(known | (1u << number));
  }
  void forget(unsigned number) {
    if (number < count)
      known = uint16_t(known & ~(1u << number));
  }
};

class Stack_Frame {
public:
  Stack_Frame() = default;
  Stack_Frame(const Stack_Frame &other);
  Stack_Frame &operator=(const Stack_Frame &other);
  ~Stack_Frame();

  // Each value becomes a location of the address space.
  void set(Address_Space *address_space, const Unsigned_Bits &first,
           const Unsigned_Bits &code_address, const Unsigned_Bits &location_address,
           const Unsigned_Bits &frame_base, uint32_t frame_word, uint32_t word1);
  // As set; a debug module or function entry given non-null is not looked up.
  void fill(Address_Space *address_space, const Unsigned_Bits &first,
            const Unsigned_Bits &code_address, const Unsigned_Bits &location_address,
            const Unsigned_Bits &frame_base, uint32_t frame_word, uint32_t word1,
            Debug_Module *module, Entry_Record *entry);
  // Equal first and location addresses and frame bases (none equals none) and
  // equal words; the code address is not compared.
  bool operator==(const Stack_Frame &other) const;
  bool operator!=(const Stack_Frame &other) const { return !(*this == other); }

  // The debug module holding the code address, looked up once; null when none does.
  Debug_Module *debug_module();
  // The function entry holding the code address, else the nearest one before
  // it in the same section; looked up once.
  Entry_Record *function_entry();

  const Location *first() const { return first_.get(); }
  const Location *code_address() const { return code_address_.get(); }
  const Location *location_address() const { return location_address_.get(); }
  // The lowest address of the frame's stack area.
  const Location *frame_base() const { return frame_base_.get(); }
  // The size of the frame's stack area.
  uint32_t frame_word() const { return frame_word_; }
  uint32_t word1() const { return word1_; }
  // The frame's registers as the walk found them.
  const Frame_Registers &registers() const { return registers_; }
  void set_registers(const Frame_Registers &registers) { registers_ = registers; }

private:
  enum : uint8_t { entry_known = 1, module_known = 2 };

  std::unique_ptr<Location> first_;
  std::unique_ptr<Location> code_address_;
  std::unique_ptr<Location> location_address_;
  std::unique_ptr<Location> frame_base_;
  uint32_t frame_word_ = 0;
  uint32_t word1_ = 0;
  Entry_Record *function_entry_ = nullptr;
  Debug_Module *debug_module_ = nullptr;
  // Bit 0: function entry known; bit 1: debug module known.
  uint8_t known_ = 0;
  Frame_Registers registers_;
};
