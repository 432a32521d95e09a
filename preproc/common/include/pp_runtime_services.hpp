// The binding of pp::PliServices to orxws20: entries the run time provides go
// there, the others to a fallback (the test fake until their run-time issues
// land).
#pragma once

#include "pp_pli_services.hpp"

namespace pp {

class RuntimePliServices : public PliServices {
public:
  explicit RuntimePliServices(PliServices &fallback) : fallback_(fallback) {}

  char *ORXPCI2C(int32_t value, char *buffer14) override;

  int32_t ORXPBCCA(const char *a, int32_t al, const char *b, int32_t bl) override {
    return fallback_.ORXPBCCA(a, al, b, bl);
  }
  void ORXPCCAA(const char *s, int32_t l, int32_t &t) override { fallback_.ORXPCCAA(s, l, t); }
  int16_t ORXPEOCD() override { return fallback_.ORXPEOCD(); }
  std::string ORXPEONL() override { return fallback_.ORXPEONL(); }
  std::string ORXPEOST(uint8_t index) override { return fallback_.ORXPEOST(index); }
  void ORXPESGU(int16_t code) override { fallback_.ORXPESGU(code); }
  void ORXPESGN(int16_t code, int16_t oncode, std::string_view src) override {
    fallback_.ORXPESGN(code, oncode, src);
  }
  void ORXPERSR() override { fallback_.ORXPERSR(); }
  void ORXPJDSA(std::string_view text) override { fallback_.ORXPJDSA(text); }
  void ORXPFRF(std::string_view name, FetchControl &c) override { fallback_.ORXPFRF(name, c); }
  void ORXPFRR(FetchControl &c) override { fallback_.ORXPFRR(c); }

private:
  PliServices &fallback_;
};

} // namespace pp
