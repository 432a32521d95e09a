// Least bodies of the thread's range runs and machine steps until run
// control lands: the process cannot run now.
#include "thread.hpp"

uint16_t Thread::run_in_ranges(const std::vector<const Location_Range *> &, uint8_t, uint8_t) {
  return 1;
}

uint16_t Thread::machine_step_2() { return 1; }

uint16_t Thread::machine_step_3() { return 1; }
