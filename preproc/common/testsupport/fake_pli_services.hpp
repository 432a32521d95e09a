// A test fake of the PL/I run-time services: what the preprocessors call before
// the run time provides it.
#pragma once

#include "pp_pli_services.hpp"

#include <map>
#include <string>
#include <vector>

namespace pp::test {

// Stands in for the run time with state kept in memory. The condition inquiries answer from the
// one record in last_, so until a condition has been recorded there they give code 0 and empty
// strings. Displayed text collects in displayed_ for the test to read back, and titles_ holds the
// entry points a test has registered, each with a use count.
class FakePliServices : public PliServices {
public:
  int32_t ORXPBCCA(const char *first, int32_t first_length, const char *second,
                   int32_t second_length) override;
  void ORXPCCAA(const char *string, int32_t length, int32_t &target) override;
  char *ORXPCI2C(int32_t value, char *buffer14) override;
  void ORXPCACA(int32_t value, char *target, int32_t target_length) override;
  int32_t ORXPBCIN(const char *string, int32_t length, const char *search, int32_t search_length,
                   int32_t start) override;
  int32_t ORXPBCVE(const char *string, int32_t length, int32_t start, int32_t direction,
                   const uint8_t table[256]) override;
  void ORXPBCTD(int32_t flags, const char *from, int32_t from_length, const char *to,
                int32_t to_length, uint8_t table[256], char pad) override;
  void ORXPBCTM(char *string, int32_t length, const uint8_t table[256]) override;

  int16_t ORXPEOCD() override { return last_.oncode; }
  std::string ORXPEONL() override { return last_.onloc; }
  // Index 3 alone carries text; any other index gives an empty string.
  std::string ORXPEOST(uint8_t index) override { return index == 3 ? last_.onsource : ""; }
  void ORXPESGU(int16_t code) override;
  void ORXPESGN(int16_t code, void *qualifier) override;
  void ORXPERSR() override;
  // ERROR with subcode 235.
  int32_t ORXPERNP() override;

  // The text is copied, since the view may not outlive the call.
  void ORXPJDSA(std::string_view text) override { displayed_.emplace_back(text); }

  void ORXPFRF(std::string_view name, FetchControl &control) override;
  void ORXPFRR(FetchControl &control) override;

  // Test side.
  void registerTitle(std::string name, void *entry) { titles_[std::move(name)] = {entry, 0}; }
  int32_t useCount(const std::string &name) const;
  const std::vector<std::string> &displayed() const { return displayed_; }
  void setOnloc(std::string name) { onloc_ = std::move(name); }

private:
  struct Raised {
    int16_t oncode = 0;
    std::string onsource;
    std::string onloc;
  };
  struct Title {
    void *entry;
    // Starts at 0, and registering the same name again replaces the entry and sets the count back
    // to 0.
    int32_t uses;
  };
  // Never returns to its caller, so statements after a call to it are not reached.
  [[noreturn]] void raise(int16_t code, int16_t oncode, std::string onsource);

  Raised last_;
  // Separate from last_.onloc: setting it does not by itself change what ORXPEONL answers.
  std::string onloc_;
  std::vector<std::string> displayed_;
  // The transparent comparison allows a lookup by string_view without building a std::string.
  std::map<std::string, Title, std::less<>> titles_;
};

} // namespace pp::test
