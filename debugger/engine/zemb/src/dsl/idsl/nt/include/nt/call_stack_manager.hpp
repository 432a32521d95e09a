// The call stack of a Win32 thread: walked once per stop, its frames kept
// and handed out by index.
#pragma once

#include "program/stack_frame.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class Address_Space;
class HSL_Machine;
class NT_Thread;
class Section;
class Stack_Reader;
class Unsigned_Bits;

// What a reader finds of one caller's frame.
struct Frame_Record {
  uint32_t frame_pointer = 0;
  uint32_t stack_pointer = 0;
  uint32_t return_address = 0;
  uint32_t call_site = 0;
};

class Call_Stack_Manager {
public:
  explicit Call_Stack_Manager(NT_Thread *thread);
  Call_Stack_Manager(const Call_Stack_Manager &) = delete;
  Call_Stack_Manager &operator=(const Call_Stack_Manager &) = delete;
  ~Call_Stack_Manager();

  // The frames are walked again at their next use.
  void forget_stack();
  // Frame 0 is the innermost; 0 delivered, 6 no such frame, 2 none past
  // the last frame of a walk that ended at a frame it could not walk.
  uint16_t get_frame(Stack_Frame &frame, uint32_t index);
  void zero_address(Unsigned_Bits &out);

  // The thread's registers; a register or selector that cannot be read
  // throws CUL_Exception 999.
  uint32_t frame_pointer();
  uint32_t stack_pointer();
  uint32_t instruction_pointer();
  uint32_t code_base();
  uint32_t stack_base();

private:
  void walk();
  // The walk by the program's call-frame information, each caller's
  // registers restored; false when the innermost frame's code has none.
  bool walk_call_frames(uint32_t eip, uint32_t esp);
  // The callers of the last frame appended, whose registers are REGISTERS
  // (INNERMOST: frame 0's, standing at its code rather than after a call).
  void unwind(Frame_Registers registers, bool innermost);
  std::optional<Frame_Record> next_record(uint32_t frame_pointer);
  std::optional<Frame_Record> first_caller(uint32_t eip, uint32_t ebp, uint32_t esp);
  uint32_t in_debug_unit(uint32_t eip);
  uint32_t read_register(uint32_t number, uint32_t line);
  uint32_t selector_base(uint32_t number, uint32_t read_line, uint32_t selector_line);
  void append_frame(uint32_t first, uint32_t code_address, uint32_t location_address,
                    uint32_t frame_base);
  bool read_word(uint32_t address, uint32_t &word);

  uint32_t stale_ = 0;
  bool cut_ = false; // the last walk ended at a frame it could not walk
  HSL_Machine *machine_description_;
  std::vector<std::unique_ptr<Stack_Frame>> frames_;
  std::vector<std::unique_ptr<Stack_Reader>> readers_;
  NT_Thread *thread_;
};

// Reads saved frame pointers and return addresses off the stack.
class Stack_Reader {
public:
  Stack_Reader(Address_Space *address_space, NT_Thread *thread, Call_Stack_Manager *manager);
  virtual ~Stack_Reader() = default;

  // 1 with the word at the frame pointer when it is 0 or above both the
  // thread's frame pointer and the frame pointer itself.
  virtual uint32_t saved_frame_pointer(uint32_t frame_pointer, uint32_t &saved);
  // 1 when the word above the frame pointer is a return address after a call.
  virtual uint32_t frame_at(uint32_t frame_pointer, uint32_t &stack_pointer,
                            uint32_t &return_address, uint32_t &call_site);

  // The first code section of the modules that holds the address.
  Section *code_section_at(uint32_t address);
  uint32_t call_site_before(uint32_t return_address, uint32_t &call_site);
  // 1 when a call instruction of the code mode ends exactly at the end of
  // the 16 bytes; its length in LENGTH.
  uint32_t call_length_before(const uint8_t (&bytes)[16], uint8_t code_mode, uint32_t &length);
  // A stack word from START below LIMIT that returns after a call of the
  // function holding EIP.
  std::optional<Frame_Record> scan_for_return(uint32_t eip, uint32_t start, uint32_t limit);
  // 1 when the target lies between the start of the function holding EIP
  // and EIP, directly or through a jump.
  uint32_t reaches_function(uint32_t eip, uint32_t target);

private:
  bool read_word(uint32_t address, uint32_t &word);

  Address_Space *address_space_;
  NT_Thread *thread_;
  Call_Stack_Manager *manager_;
};
