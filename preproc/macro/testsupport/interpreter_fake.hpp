// The interpreter entry's fake: what it was given and what it answers next.
#pragma once

#include "run_tables.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace pp::macro::test {

struct InterpreterFake {
  // The invocation texts it ran, and the result it answers next.
  std::vector<std::string> invocations;
  std::vector<int32_t> lead_lengths;
  // The statement compiler's scan state and mode, and the reference flag, during each run.
  std::vector<uint8_t> scan_states;
  std::vector<uint8_t> scan_modes;
  std::vector<uint8_t> running_reference;
  std::vector<int> activation_flags; // first flag byte of the current activation, -1: none
  int32_t end_run_with = 0;          // ZAMKINT ends the run with this message when not 0
  bool next_fixed = true;
  int32_t next_value = 0;
  std::string next_text;
  int16_t last_result_table = 0;
};

InterpreterFake &interpreterFake();

} // namespace pp::macro::test
