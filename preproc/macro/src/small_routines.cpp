// Small routines the whole preprocessor shares: comparison, folding, table search, and the
// release of a finished invocation's work tables.
#include "macro_activation.h"
#include "macro_storage.h"

#include <algorithm>

extern "C" {

int32_t ZAMKCOMP(const char *first, int32_t first_length, const char *second,
                 int32_t second_length) {
  const int32_t n = std::max(first_length, second_length);
  for (int32_t i = 0; i < n; ++i) {
    const auto a = static_cast<uint8_t>(i < first_length ? first[i] : ' ');
    const auto b = static_cast<uint8_t>(i < second_length ? second[i] : ' ');
    if (a != b)
      return a < b ? -1 : 1;
  }
  return 0;
}

void TRTM(const char *string, int32_t length, const uint8_t *table, const char **position,
          uint8_t *value) {
  for (int32_t i = 0; i < length; ++i)
    if (const uint8_t entry = table[static_cast<uint8_t>(string[i])]; entry != 0) {
      *position = string + i;
      *value = entry;
      return;
    }
  *position = nullptr;
  *value = 0;
}

void ZAMKUMSF() {
  MACRO_RUN_STATE &r = *pp::macro::currentRun();
  if (!r.activation)
    return;
  pp::macro::forgetMessageTail(r.activation);
  // Both chains link their tables through the first 16-bit word of each.
  for (const int32_t field : {AR_MESSAGES, AR_ANSWERS}) {
    int16_t table = pp::macro::load<int16_t>(ZAMKUTR(r.activation, field));
    pp::macro::store<int16_t>(ZAMKUTR(r.activation, field), 0);
    while (table != 0) {
      const int16_t next = pp::macro::load<int16_t>(ZAMKUTR(table, 0));
      ZAMKUFLB(table);
      table = next;
    }
  }
  const int16_t automatic = pp::macro::load<int16_t>(ZAMKUTR(r.activation, AR_AUTOMATIC));
  if (automatic != 0 && r.current_pass > 1) {
    pp::macro::store<int16_t>(ZAMKUTR(r.activation, AR_AUTOMATIC), 0);
    ZAMKUFLB(automatic);
  }
}

} // extern "C"
