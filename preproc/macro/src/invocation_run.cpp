// A run of the interpreter over an invocation text, its hand-over fields set and restored.
#include "macro_storage.h"
#include "macro_values.h"

INVOCATION_RESULT pp::macro::runInvocationText(int16_t table, int32_t length, int32_t lead) {
  MACRO_RUN_STATE &r = *currentRun();
  INVOCATION_RESULT result{};
  INVOCATION_RESULT *const previous = r.result;
  r.result = &result;
  r.invocation_text_table = table;
  r.invocation_text_length = length;
  r.invocation_lead_length = lead;
  try {
    ZAMKINT();
  } catch (...) {
    r.result = previous;
    throw;
  }
  r.result = previous;
  // The invocation step frees the text and clears the field; free it here only when it did not.
  if (r.invocation_text_table == table) {
    r.invocation_text_table = 0;
    ZAMKUFLB(table);
  }
  return result;
}
