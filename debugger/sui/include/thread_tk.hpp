// ThreadTK: the thread binding the Application runs the program through.
// Built with the debuggee model's threads.
#pragma once

#include <cstdint>

class ThreadTK {
public:
  // Sends the step (kind 5: run) and waits for its reply; refuses with a beep
  // while another request is outstanding.
  void step(unsigned long threadId, uint16_t view, uint8_t stepKind, int flags);
  // Runs THREADID to the location that the program view VIEW gives.
  void runToLocation(unsigned long threadId, unsigned long view);
};
