// Folding through the compiler's upper-case table, copied into the run state at start.
#include "macro_run.h"

extern "C" void ZAMKFOLD(char *target, const char *source, int32_t length) {
  const MACRO_RUN_STATE *run = pp::macro::currentRun();
  for (int32_t i = 0; i < length; ++i)
    target[i] = static_cast<char>(run->fold_table[static_cast<uint8_t>(source[i])]);
}
