// Least bodies of the thread binding, until the debuggee model's threads
// exist.
#include "thread_tk.hpp"

void ThreadTK::step(unsigned long, uint16_t, uint8_t, int) {}
void ThreadTK::runToLocation(unsigned long, unsigned long) {}
