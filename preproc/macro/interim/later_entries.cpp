// Least bodies of the entries later layers provide: the procedure statement tables are empty,
// and everything else ends the run as a terminating internal error naming the entry.
#include "macro_driver.h"
#include "macro_interpreter.h"
#include "macro_procedure_parser.h"
#include "macro_run.h"
#include "macro_storage.h"

#include <cstdint>

namespace {
[[noreturn]] void unavailable(const char *entry) { pp::macro::terminate(9399, entry, 8); }
} // namespace

extern "C" {
void ZAMKICOS() { unavailable("ZAMKICOS"); }
void ZAMKINDX() { unavailable("ZAMKINDX"); }
void ZAMKITEM() { unavailable("ZAMKITEM"); }
// Translation of a text in its logical table, so that open-code TRANSLATE runs end to end.
void ZAMKTRNS(uint8_t count, int16_t string, int32_t string_length, int16_t to, int32_t to_length,
              int16_t from, int32_t from_length) {
  if (string == 0)
    return;
  string_length &= 0x7FFF;
  uint8_t table[256];
  for (int k = 0; k < 256; ++k)
    table[k] = static_cast<uint8_t>(k);
  if (count == 1) {
    for (int k = 'a'; k <= 'z'; ++k)
      table[k] = static_cast<uint8_t>(k - 'a' + 'A');
  } else {
    uint8_t all[256];
    for (int k = 0; k < 256; ++k)
      all[k] = static_cast<uint8_t>(k);
    const uint8_t *source = all;
    int32_t source_length = 256;
    if (count >= 3) {
      source = from != 0 ? ZAMKUTR(from, 0) : nullptr;
      source_length = from != 0 ? from_length & 0x7FFF : 0;
    }
    const uint8_t *target = to != 0 ? ZAMKUTR(to, 0) : nullptr;
    to_length = to != 0 ? to_length & 0x7FFF : 0;
    bool set[256] = {};
    for (int32_t k = 0; k < source_length; ++k) {
      const uint8_t c = source[k];
      if (set[c])
        continue; // the first occurrence counts
      set[c] = true;
      table[c] = k < to_length ? target[k] : static_cast<uint8_t>(' ');
    }
  }
  uint8_t *text = ZAMKUTR(string, 0);
  for (int32_t k = 0; k < string_length; ++k)
    text[k] = table[text[k]];
}
}

