// The binding of pp::PliServices to orxws20: entries the run time provides go
// there, each call that can raise under a condition frame; the others go to a
// fallback (the test fake until their run-time issues land).
#pragma once

#include "pp_condition_frame.hpp"
#include "pp_pli_services.hpp"

namespace pp {

class RuntimePliServices : public PliServices {
public:
  explicit RuntimePliServices(PliServices &fallback) : fallback_(fallback) {}

  // ---- Bound to orxws20
  char *ORXPCI2C(int32_t value, char *buffer14) override;
  void ORXPCND(const void *source, const PLI_DESCRIPTOR *source_descriptor, void *target,
               const PLI_DESCRIPTOR *target_descriptor) override;
  void ORXPCDN(const void *source, const PLI_DESCRIPTOR *source_descriptor, void *target,
               const PLI_DESCRIPTOR *target_descriptor) override;
  void ORXPCEFX(const void *source, const PLI_DESCRIPTOR *source_descriptor, void *target,
                const PLI_DESCRIPTOR *target_descriptor) override;
  void ORXPCYXX(const void *source, const PLI_DESCRIPTOR *source_descriptor, void *target,
                const PLI_DESCRIPTOR *target_descriptor) override;
  // The condition built-ins answer for the last condition that reached the
  // caller (the caller's catch is its ON-unit); before any, the run time's.
  int16_t ORXPEOCD() override;
  std::string ORXPEONL() override;
  std::string ORXPEOST(uint8_t index) override;
  const char *ORXPEOCA() override;
  int32_t ORXPERNI() override;
  void ORXPESGU(int16_t code) override;
  void ORXPESGN(int16_t code, void *qualifier) override;
  void ORXPERSR() override;
  int32_t ORXPERNP() override;
  void ORXINITX() override;
  void ORXPJDSA(std::string_view text) override;
  void ORXPFRF(std::string_view name, FetchControl &control) override;
  void ORXPFRR(FetchControl &control) override;
  int32_t ORXPBCIN(const char *string, int32_t length, const char *search, int32_t search_length,
                   int32_t start) override;
  int32_t ORXPBCVE(const char *string, int32_t length, int32_t start, int32_t direction,
                   const uint8_t table[256]) override;
  void ORXPBCTD(int32_t flags, const char *from, int32_t from_length, const char *to,
                int32_t to_length, uint8_t table[256], char pad) override;
  void ORXPBCTM(char *string, int32_t length, const uint8_t table[256]) override;

  // ---- Not in orxws20 yet: the fallback serves them
  int32_t ORXPBCCA(const char *a, int32_t al, const char *b, int32_t bl) override;
  void ORXPCCAA(const char *s, int32_t l, int32_t &t) override;

private:
  template <class Fn> auto guarded(const char *entry, Fn &&fn);
  template <class Fn> auto relayed(Fn &&fn);
  void note(const PliCondition &condition);

  PliServices &fallback_;
  PliConditionState handled_;
  bool has_handled_ = false;
};

} // namespace pp
