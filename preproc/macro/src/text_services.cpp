// ZAMKICOS, ZAMKINDX and ZAMKTRNS: concatenation, search and translation of texts, for the
// interpreter and for the statement compiler's folding of constants.
#include "macro_driver.h"
#include "macro_interpreter.h"
#include "macro_storage.h"
#include "pp_pli_services.hpp"

#include <string>

using namespace pp::macro;

extern "C" {

// Joins, searches and translates texts held in storage tables. ZAMKICOS builds the joined text in
// a string of its own before storing it, and one unset operand makes the result unset instead.
// ZAMKINDX and ZAMKTRNS check and prepare their arguments, then leave the work to the current
// run's PL/I services, except that ZAMKTRNS upper-cases by itself when called with one argument.
void ZAMKICOS(const VALUE_DESCRIPTOR *first, const VALUE_DESCRIPTOR *second, int32_t result) {
  if (unsetOperand(*first) || unsetOperand(*second)) {
    markUnset(result, true);
    return;
  }
  const std::string joined = operandText(*first) + operandText(*second);
  if (joined.size() > static_cast<size_t>(INT32_MAX))
    terminate(9400);
  storeText(result, joined);
}

int32_t ZAMKINDX(int16_t string, int32_t string_length, int16_t search, int32_t search_length,
                 int32_t start) {
  // An empty search text, one longer than the string, a missing table or a start below 1 all
  // answer 0, for not found; positions count from 1.
  if (search_length <= 0 || search_length > string_length || string == 0 || search == 0 ||
      start < 1)
    return 0;
  return currentRun()->pli->ORXPBCIN(
      reinterpret_cast<const char *>(ZAMKUTR(string, 0)), string_length,
      reinterpret_cast<const char *>(ZAMKUTR(search, 0)), search_length, start);
}

void ZAMKTRNS(uint8_t count, int16_t string, int32_t string_length, int16_t to, int32_t to_length,
              int16_t from, int32_t from_length) {
  if (string == 0)
    return;
  // Bit 15 and those above it are dropped, so at most 32767 characters are translated.
  string_length &= 0x7FFF;
  char *text = reinterpret_cast<char *>(ZAMKUTR(string, 0));
  // The one-argument form changes a to z in place and leaves other bytes alone.
  if (count == 1) {
    for (int32_t k = 0; k < string_length; ++k)
      if (text[k] >= 'a' && text[k] <= 'z')
        text[k] = static_cast<char>(text[k] - 'a' + 'A');
    return;
  }
  std::string positions;
  if (count >= 3) {
    if (from != 0)
      positions.assign(reinterpret_cast<const char *>(ZAMKUTR(from, 0)),
                       static_cast<size_t>(from_length & 0x7FFF));
  } else {
    // Without a from text, the positions are the 256 byte values in order, so character k of the
    // replacement stands for byte value k.
    for (int k = 0; k < 256; ++k)
      positions += static_cast<char>(k);
  }
  const std::string replacement = to != 0
                                      ? std::string(reinterpret_cast<const char *>(ZAMKUTR(to, 0)),
                                                    static_cast<size_t>(to_length & 0x7FFF))
                                      : std::string();
  uint8_t table[256];
  pp::PliServices &pli = *currentRun()->pli;
  pli.ORXPBCTD(0, positions.data(), static_cast<int32_t>(positions.size()), replacement.data(),
               static_cast<int32_t>(replacement.size()), table, ' ');
  pli.ORXPBCTM(reinterpret_cast<char *>(ZAMKUTR(string, 0)), string_length, table);
}

} // extern "C"
