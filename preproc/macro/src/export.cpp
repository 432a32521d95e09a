// The library's one export.
#include "macro_run.h"

#include "pp_conditions.hpp"
#include "pp_runtime_services.hpp"

namespace {

// Entries the run time lacks end in a clear failure.
class LibraryFallback : public pp::PliServices {
public:
  int32_t ORXPBCCA(const char *, int32_t, const char *, int32_t) override { missing("ORXPBCCA"); }
  void ORXPCCAA(const char *, int32_t, int32_t &) override { missing("ORXPCCAA"); }
  char *ORXPCI2C(int32_t, char *) override { missing("ORXPCI2C"); }
  int16_t ORXPEOCD() override { return 0; }
  std::string ORXPEONL() override { return {}; }
  std::string ORXPEOST(uint8_t) override { return {}; }
  void ORXPESGU(int16_t) override { missing("ORXPESGU"); }
  void ORXPESGN(int16_t, void *) override { missing("ORXPESGN"); }
  void ORXPERSR() override { missing("ORXPERSR"); }
  void ORXPJDSA(std::string_view) override { missing("ORXPJDSA"); }
  void ORXPFRF(std::string_view, pp::FetchControl &) override { missing("ORXPFRF"); }
  void ORXPFRR(pp::FetchControl &) override { missing("ORXPFRR"); }
};

} // namespace

extern "C" __attribute__((visibility("default"))) void BMMACRO(PP_CONTROL_BLOCK *control) {
  static LibraryFallback fallback;
  static pp::RuntimePliServices services(fallback);
  static MACRO_RUN_STATE state;
  pp::macro::runBmmacro(control, state, services);
}
