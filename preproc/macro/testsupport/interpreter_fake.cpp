// The foundation's fake of the interpreter entry: records the invocation texts it is given and
// answers the result a test sets.
#include "interpreter_fake.hpp"
#include "macro_activation.h"
#include "macro_run.h"
#include "macro_storage.h"
#include "macro_values.h"

#include <algorithm>
#include <cstring>

namespace pp::macro::test {

InterpreterFake &interpreterFake() {
  static InterpreterFake fake;
  return fake;
}

} // namespace pp::macro::test

using pp::macro::test::interpreterFake;

extern "C" {

// Weak, so that a test linking the real interpreter runs that one.
__attribute__((weak)) void ZAMKINT() {
  auto &fake = interpreterFake();
  MACRO_RUN_STATE *run = pp::macro::currentRun();
  fake.invocations.emplace_back(
      reinterpret_cast<const char *>(ZAMKUTR(run->invocation_text_table, 0)),
      static_cast<size_t>(run->invocation_text_length));
  fake.lead_lengths.push_back(run->invocation_lead_length);
  fake.scan_states.push_back(run->statement.scan_state);
  fake.scan_modes.push_back(run->statement.scan_mode);
  fake.running_reference.push_back(run->running_reference);
  fake.activation_flags.push_back(run->activation ? *ZAMKUTR(run->activation, AR_FLAGS1) : -1);
  // The invocation step sets the current macro name and frees the invocation text.
  const std::string &text = fake.invocations.back();
  const size_t name_end = std::min(text.find_first_of("(;"), text.size());
  std::memset(run->current_name, ' ', sizeof run->current_name);
  std::memcpy(run->current_name, text.data() + 1, std::min<size_t>(name_end - 1, 100));
  run->current_name_length = static_cast<int32_t>(std::min<size_t>(name_end - 1, 100));
  ZAMKUFLB(run->invocation_text_table);
  run->invocation_text_table = 0;
  if (fake.end_run_with != 0)
    pp::macro::terminate(fake.end_run_with);
  INVOCATION_RESULT &result = *run->result;
  result = INVOCATION_RESULT{};
  if (fake.next_fixed) {
    result.value = fake.next_value;
    result.fixed = 1;
    return;
  }
  if (fake.next_text.empty())
    return;
  int32_t size = static_cast<int32_t>(fake.next_text.size());
  result.table = ZAMKUALB(&size, 0, KIND_STR);
  std::memcpy(ZAMKUTR(result.table, 0), fake.next_text.data(), fake.next_text.size());
  result.length = static_cast<int32_t>(fake.next_text.size());
  fake.last_result_table = result.table;
}

} // extern "C"
