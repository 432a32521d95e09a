// FETCHLIB3: PROC raises ZERODIVIDE through the run time of its caller.
#include "orxws20.h"

#include <unistd.h>

extern "C" int PROC() {
  ORXPESGU(PLI_ZERODIVIDE);
  return 0;
}

__attribute__((destructor)) static void fetchlib3_unload() {
  static const char line[] = "FETCHLIB3 unloaded\n";
  (void)!::write(1, line, sizeof line - 1);
}
