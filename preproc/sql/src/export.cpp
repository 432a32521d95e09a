// The library's one export.
#include "pp_fallback_services.hpp"
#include "pp_runtime_services.hpp"
#include "sqlpp_state.hpp"

namespace {

class LibraryFallback : public pp::DisplayingFallbackPliServices {
public:
  int32_t ORXPBCCA(const char *a, int32_t al, const char *b, int32_t bl) override {
    return pp::comparePadded(a, al, b, bl);
  }
};

} // namespace

extern "C" __attribute__((visibility("default"))) void ORXMSQL(PP_CONTROL_BLOCK *control) {
  // Both objects are built on the first call and kept for later ones. services is constructed from
  // fallback, so fallback has to be declared first.
  static LibraryFallback fallback;
  static pp::RuntimePliServices services(fallback);
  sqlpp::runSql(control, services);
}
