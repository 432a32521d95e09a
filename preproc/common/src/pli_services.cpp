// Entries that no binding provides yet end the call with a clear error.
#include "pp_pli_services.hpp"

#include <stdexcept>

namespace pp {

// Compares as if the shorter string were extended with blanks, and answers -1, 0 or 1. "A" against
// "A  " runs three rounds, with a blank standing in for the missing second and third characters,
// and gives 0; "AB" against "A" compares 'B' with a blank and gives 1. Two empty strings give 0
// without entering the loop.
int32_t comparePadded(const char *first, int32_t first_length, const char *second,
                      int32_t second_length) {
  const int32_t n = first_length > second_length ? first_length : second_length;
  for (int32_t i = 0; i < n; ++i) {
    // Compared as unsigned bytes, so values above 0x7F sort after the ASCII characters whether or
    // not plain char is signed.
    const auto a = static_cast<unsigned char>(i < first_length ? first[i] : ' ');
    const auto b = static_cast<unsigned char>(i < second_length ? second[i] : ' ');
    if (a != b)
      return a < b ? -1 : 1;
  }
  return 0;
}

// Throws std::logic_error and not a PliCondition, so a handler that waits for PL/I conditions does
// not take an absent entry for one. It never returns normally, which is why the entries below that
// have a result need no return statement.
void PliServices::missing(const char *entry) {
  throw std::logic_error(std::string("PL/I run-time entry not available: ") + entry);
}

// This default and those below run only where a binding does not override the entry. Each passes
// its own name, so the message tells which call was made.
int32_t PliServices::ORXPBCIN(const char *, int32_t, const char *, int32_t, int32_t) {
  missing("ORXPBCIN");
}
int32_t PliServices::ORXPBCVE(const char *, int32_t, int32_t, int32_t, const uint8_t[256]) {
  missing("ORXPBCVE");
}
void PliServices::ORXPBCTD(int32_t, const char *, int32_t, const char *, int32_t, uint8_t[256],
                           char) {
  missing("ORXPBCTD");
}
void PliServices::ORXPBCTM(char *, int32_t, const uint8_t[256]) { missing("ORXPBCTM"); }
// FakePliServices leaves this entry to the default, and the test
// Missing.EntryWithoutBindingIsAClearError depends on that: overriding it in the fake means
// choosing another entry for the test.
void PliServices::ORXPBCHX(const char *, int32_t, char *) { missing("ORXPBCHX"); }
void PliServices::ORXPBCCR(const char *, int32_t, char *, int32_t, int32_t) { missing("ORXPBCCR"); }
std::string_view PliServices::ORXPBSUI(const char *, int32_t, int32_t) { missing("ORXPBSUI"); }
std::string_view PliServices::ORXPBSUJ(const char *, int32_t, int32_t, int32_t) {
  missing("ORXPBSUJ");
}
bool PliServices::ORXPBBSO(const uint8_t *, int32_t) { missing("ORXPBBSO"); }
void PliServices::ORXPBBB1(const uint8_t *, int32_t, const uint8_t *, int32_t, uint8_t *) {
  missing("ORXPBBB1");
}
void PliServices::ORXPBBB6(const uint8_t *, int32_t, const uint8_t *, int32_t, uint8_t *) {
  missing("ORXPBBB6");
}
void PliServices::ORXPBBB7(const uint8_t *, int32_t, const uint8_t *, int32_t, uint8_t *) {
  missing("ORXPBBB7");
}
void PliServices::ORXPBBBO(const uint8_t *, int32_t, const uint8_t *, int32_t, uint8_t, uint8_t *) {
  missing("ORXPBBBO");
}
int32_t PliServices::ORXPCPBX(const uint8_t *, int32_t) { missing("ORXPCPBX"); }
void PliServices::ORXPCBBA(int32_t, uint8_t *, int32_t, int32_t) { missing("ORXPCBBA"); }
std::string PliServices::ORXPCBCA(const uint8_t *, int32_t) { missing("ORXPCBCA"); }
void PliServices::ORXPCCBA(const char *, int32_t, uint8_t *) { missing("ORXPCCBA"); }
void PliServices::ORXPCACA(int32_t, char *, int32_t) { missing("ORXPCACA"); }
int32_t PliServices::ORXPCMPX(const char *, int32_t) { missing("ORXPCMPX"); }
void PliServices::ORXPCND(const void *, const PLI_DESCRIPTOR *, void *, const PLI_DESCRIPTOR *) {
  missing("ORXPCND");
}
void PliServices::ORXPCDN(const void *, const PLI_DESCRIPTOR *, void *, const PLI_DESCRIPTOR *) {
  missing("ORXPCDN");
}
void PliServices::ORXPCEFX(const void *, const PLI_DESCRIPTOR *, void *, const PLI_DESCRIPTOR *) {
  missing("ORXPCEFX");
}
void PliServices::ORXPCYXX(const void *, const PLI_DESCRIPTOR *, void *, const PLI_DESCRIPTOR *) {
  missing("ORXPCYXX");
}
std::string PliServices::ORXPCHXP(const void *, int32_t) { missing("ORXPCHXP"); }
const char *PliServices::ORXPEOCA() { missing("ORXPEOCA"); }
int32_t PliServices::ORXPERNI() { missing("ORXPERNI"); }
int32_t PliServices::ORXPERNP() { missing("ORXPERNP"); }
void PliServices::ORXINITX() { missing("ORXINITX"); }
void PliServices::ORXPFRO(std::string_view, FetchControl &) { missing("ORXPFRO"); }

} // namespace pp
