// The library's one export.
#include "macro_run.h"

#include "pp_fallback_services.hpp"
#include "pp_runtime_services.hpp"

// Function statics keep one run state and one chain of services across calls, then pass both to
// runBmmacro.
extern "C" __attribute__((visibility("default"))) void BMMACRO(PP_CONTROL_BLOCK *control) {
  static pp::FallbackPliServices fallback;
  static pp::RuntimePliServices services(fallback);
  static MACRO_RUN_STATE state;
  pp::macro::runBmmacro(control, state, services);
}
