// The records that the session's windows post with their events to the
// control object, which destroys them.
#pragma once

#include <cstdint>
#include <string>

// The record of UIEV_DETACH_PROCESS; the control object destroys it.
struct DetachRecord {
  uint32_t processId = 0;
  uint8_t action = 0;
  // 1 when other processes remain under the debugger.
  uint8_t othersRemain = 0;
};

// The record of UIEV_ATTACH_PROCESS; the control object destroys it.
struct AttachRecord {
  // The process's place in the engine's list of attachable ones, from 1.
  uint32_t processId = 0;
  std::string program;
};
