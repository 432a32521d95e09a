/*
 * Holds the pointer to the current run and the small helpers that work through it. RunBinding
 * installs a state and puts the previous one back when destroyed, so bindings can nest. The print,
 * report and terminate helpers store their arguments in the state or a request and then call the
 * matching service routine, so a binding must exist first.
 */
#include "macro_run.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace pp::macro {
namespace {
MACRO_RUN_STATE *current = nullptr;
}

MACRO_RUN_STATE *currentRun() { return current; }

void printText(int16_t carriage_control, std::string_view text) {
  MACRO_RUN_STATE &r = *current;
  std::memset(r.print_line, ' ', sizeof r.print_line);
  std::memcpy(r.print_line, text.data(), std::min(text.size(), sizeof r.print_line));
  r.carriage_control = carriage_control;
  ZAMKPRNT();
}

RunBinding::RunBinding(MACRO_RUN_STATE &state) : previous_(current) { current = &state; }
RunBinding::~RunBinding() { current = previous_; }

void report(int32_t message, const char *insert, int32_t length) {
  ZAMK_ERROR_REQUEST request{};
  request.number = message;
  if (insert) {
    request.inserts[0] = insert;
    request.lengths[0] = static_cast<uint8_t>(std::clamp(length, 0, 255));
  }
  ZAMKERRS(&request);
}

void terminate(int32_t message, const char *insert, int16_t length) {
  MACRO_RUN_STATE *run = current;
  run->error_number = message;
  // Only the address is kept, so the insert must outlive the call.
  run->error_insert = insert;
  run->error_insert_length = insert ? length : 0;
  ZAMKDERR();
}

// Right-aligns the number. One too long loses its leading digits: 123456 in width 5 gives 23456.
void decimalField(int64_t value, char *field, int width) {
  char digits[24];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
  const int n = static_cast<int>(end - digits);
  std::memset(field, ' ', static_cast<size_t>(width));
  const int take = std::min(n, width);
  std::memcpy(field + width - take, end - take, static_cast<size_t>(take));
}

} // namespace pp::macro
