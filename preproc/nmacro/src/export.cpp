// The library's one export.
#include "nmac_entry.h"

#include "pp_fallback_services.hpp"
#include "pp_runtime_services.hpp"

#include <cstdio>

namespace {

// DISPLAY goes to the standard output; the other missing entries fail clearly.
class LibraryFallback : public pp::FallbackPliServices {
public:
  void ORXPJDSA(std::string_view text) override {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  }
};

} // namespace

extern "C" __attribute__((visibility("default"))) void ORXMAKRO(PP_CONTROL_BLOCK *control) {
  static LibraryFallback fallback;
  static pp::RuntimePliServices services(fallback);
  nmac::runMakro(control, services);
}
