// State of the base library stand-in.
#pragma once

#include "kbrws20.h"

namespace kbr {

struct ThreadState {
  KBR_REGISTRATION *newest = nullptr;
  int32_t nested_calls = 0;
};

extern thread_local ThreadState g_thread;

} // namespace kbr
