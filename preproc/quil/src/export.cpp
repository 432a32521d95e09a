// The library's one export.
#include "pp_fallback_services.hpp"
#include "pp_runtime_services.hpp"
#include "quil_run.hpp"

namespace {

// Entries the run time does not provide yet: DISPLAY goes to the standard output, string
// comparison is the blank-padded one, the others fail clearly.
class LibraryFallback : public pp::DisplayingFallbackPliServices {
public:
  int32_t ORXPBCCA(const char *a, int32_t al, const char *b, int32_t bl) override {
    return pp::comparePadded(a, al, b, bl);
  }
};

} // namespace

extern "C" __attribute__((visibility("default"))) void ORXMEXEC(PP_CONTROL_BLOCK *control) {
  static LibraryFallback fallback;
  static pp::RuntimePliServices services(fallback);
  quil::runExec(control, services);
}
