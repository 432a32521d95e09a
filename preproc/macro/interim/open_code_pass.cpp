// Least body of the open-code parser until the statement compiler lands: every record is open
// text, copied to the output ring unchanged.
#include "macro_run.h"

#include <cstring>

extern "C" void ZAMKEPAR() {
  MACRO_DRIVER_STATE &d = pp::macro::currentRun()->driver;
  for (;;) {
    ZAMKREAD();
    ZAMKRDPT();
    if (d.end_of_input)
      break;
    std::memcpy(d.ring[d.ring_slot - 1], d.current, RECORD_WIDTH);
    ZAMKWUT1();
  }
  pp::macro::flushRing();
}
