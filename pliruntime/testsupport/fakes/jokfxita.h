// What the stand-in of a program manager's user exit "JOKFXITA" notes in the
// block that ORXMCPPN's first argument points to.
#pragma once

#include <cstdint>

struct PmExitTrace {
  int32_t calls = 0;
  int32_t functions[4] = {};
  int32_t answer_first = 0;   // result word the exit gives for function 1
  int32_t retv_at_end = -1;   // the result word function 2 brought (PLIRETV)
  int32_t finish_reason = -1; // the level's FINISH reason at function 2
  int32_t finish_oncode = -1;
  int32_t nesting_at_end = -1;
};
