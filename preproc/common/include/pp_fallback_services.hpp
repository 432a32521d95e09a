// The entries a plug-in's run-time binding falls back on where the run time has none yet: each
// ends in a clear failure, and the inquiries answer "nothing".
#pragma once

#include "pp_pli_services.hpp"

#include <cstdio>

namespace pp {

class FallbackPliServices : public PliServices {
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
  void ORXPFRF(std::string_view, FetchControl &) override { missing("ORXPFRF"); }
  void ORXPFRR(FetchControl &) override { missing("ORXPFRR"); }
};

// A plug-in's fallback: DISPLAY writes its line to the standard output.
class DisplayingFallbackPliServices : public FallbackPliServices {
public:
  void ORXPJDSA(std::string_view text) override {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  }
};

// A plug-in's fallback that also answers the blank-padded comparison itself.
class PluginFallbackPliServices : public DisplayingFallbackPliServices {
public:
  int32_t ORXPBCCA(const char *a, int32_t al, const char *b, int32_t bl) override {
    return comparePadded(a, al, b, bl);
  }
};

} // namespace pp
