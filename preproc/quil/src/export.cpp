// The library's one export.
#include "pp_fallback_services.hpp"
#include "pp_runtime_services.hpp"
#include "quil_run.hpp"

// Entries the run time does not provide yet: DISPLAY goes to the standard output, string
// comparison is the blank-padded one, the others fail clearly.
extern "C" __attribute__((visibility("default"))) void ORXMEXEC(PP_CONTROL_BLOCK *control) {
  static pp::PluginFallbackPliServices fallback;
  static pp::RuntimePliServices services(fallback);
  quil::runExec(control, services);
}
