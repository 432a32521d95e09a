// FETCHLIB3: PROC registers its own frame with an ON CONVERSION unit, then
// raises ZERODIVIDE through the run time of its caller; its frame goes when
// a GO TO of the caller leaves it.
#include "orxws20.h"
#include "pli_test_support.h"

#include <unistd.h>

extern "C" int PROC() {
  plitest::PliTestFrame frame("PROC");
  frame.on(PLI_CONVERSION, [] {
    static const char line[] = "PROC conversion unit\n";
    (void)!::write(1, line, sizeof line - 1);
  });
  ORXPESGU(PLI_ZERODIVIDE);
  return 0;
}

__attribute__((destructor)) static void fetchlib3_unload() {
  static const char line[] = "FETCHLIB3 unloaded\n";
  (void)!::write(1, line, sizeof line - 1);
}
