// State of the base library stand-in.
#pragma once

#include "kbrws20.h"

namespace kbr {

// A resume point of kbrRunUnderResumePoint while its body runs; it lives in
// that call's frame.
struct CatchPoint {
  const void *buffer;
  CatchPoint *next;
};

struct ThreadState {
  KBR_REGISTRATION *newest = nullptr;
  CatchPoint *catch_points = nullptr; // newest first
  int32_t nested_calls = 0;
};

extern thread_local ThreadState g_thread;

// The underflow fix-up of a processor exception's saved context (i386).
void fix_up_underflow(void *context);
// The stack pointer of the code the thread's newest processor exception
// interrupted, outside the alternate stack; null when there is none.
const void *interrupted_stack();

} // namespace kbr
