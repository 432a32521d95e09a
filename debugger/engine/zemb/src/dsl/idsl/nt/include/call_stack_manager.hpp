// The call stack of a Win32 thread: walked once per stop, its frames kept
// and handed out by index.
#pragma once

#include <cstdint>

class NT_Thread;
class Stack_Frame;
class Unsigned_Bits;

class Call_Stack_Manager {
public:
  explicit Call_Stack_Manager(NT_Thread *thread);
  Call_Stack_Manager(const Call_Stack_Manager &) = delete;
  Call_Stack_Manager &operator=(const Call_Stack_Manager &) = delete;
  ~Call_Stack_Manager();

  // The frames are walked again at their next use.
  void forget_stack();
  // Frame 0 is the innermost; 0 delivered, 6 no such frame.
  uint16_t get_frame(Stack_Frame &frame, uint32_t index);
  void zero_address(Unsigned_Bits &out);

private:
  uint32_t stale_ = 0;
  NT_Thread *thread_;
};
