// The library's one export.
#include "nmac_entry.h"

#include "pp_fallback_services.hpp"
#include "pp_runtime_services.hpp"

extern "C" __attribute__((visibility("default"))) void ORXMAKRO(PP_CONTROL_BLOCK *control) {
  // DISPLAY goes to the standard output; the other missing entries fail clearly.
  static pp::DisplayingFallbackPliServices fallback;
  static pp::RuntimePliServices services(fallback);
  nmac::runMakro(control, services);
}
