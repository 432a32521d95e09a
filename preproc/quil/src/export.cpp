// The library's one export.
#include "pp_fallback_services.hpp"
#include "pp_runtime_services.hpp"
#include "quil_run.hpp"

#include <cstdio>

namespace {

// Entries the run time does not provide yet: DISPLAY goes to the standard output, string
// comparison is the blank-padded one, the others fail clearly.
class LibraryFallback : public pp::FallbackPliServices {
public:
  void ORXPJDSA(std::string_view text) override {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  }
  int32_t ORXPBCCA(const char *a, int32_t al, const char *b, int32_t bl) override {
    for (int32_t i = 0; i < (al > bl ? al : bl); ++i) {
      const auto x = static_cast<unsigned char>(i < al ? a[i] : ' ');
      const auto y = static_cast<unsigned char>(i < bl ? b[i] : ' ');
      if (x != y)
        return x < y ? -1 : 1;
    }
    return 0;
  }
};

} // namespace

extern "C" __attribute__((visibility("default"))) void ORXMEXEC(PP_CONTROL_BLOCK *control) {
  static LibraryFallback fallback;
  static pp::RuntimePliServices services(fallback);
  quil::runExec(control, services);
}
