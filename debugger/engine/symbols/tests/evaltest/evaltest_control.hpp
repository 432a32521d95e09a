// What the test evaluator answers and what it was called with; the plug-in
// hands its one copy out through its control entry.
#pragma once

#include "eval/evaluator_interface.h"

#include <cstdint>
#include <string>
#include <vector>

struct Evaltest_Call {
  std::string entry;
  // Every argument as a word, texts and out arguments as their addresses.
  std::vector<uint64_t> args;
  // The text arguments, in order; "(null)" for a null one.
  std::vector<std::string> texts;
  long thread = 0;
  uint64_t order = 0;
};

struct Evaltest_Control {
  static constexpr int entries = 36;

  // Bit i set: main fills entry i.
  uint64_t filled = (uint64_t{1} << entries) - 1;
  bool main_answers_initialize = true;
  uint16_t codes[entries] = {};
  // Handles made by the entries: the base plus the entry's number.
  uint64_t handle_base = 0x7000;
  // The text each entry answers or writes first, second and third.
  std::string texts[entries][3];
  // Query answers.
  std::vector<uint16_t> result_kinds{0, 1};
  std::vector<uint16_t> result_reps{3, 7};
  uint16_t result_count = 2;
  uint16_t result_default = 1;
  uint32_t counts[2] = {4, 2};
  std::vector<uint32_t> types{2, 5, 9};
  std::vector<uint32_t> type_reps{8, 1, 3};
  // DbgQueryTypeRepresentations answers this code from this call on (0 based).
  uint32_t type_reps_fail_at = 1000;
  uint16_t type_reps_fail_code = 53;
  uint32_t address = 0x00401234;
  DbgTypeId type_out{};
  // When set, DbgEvaluateExpr first reads this memory through the engine's
  // services and keeps the code and count; the bytes read become entry 16's
  // first text, in hexadecimal.
  bool evaluate_reads_memory = false;
  uint32_t read_address = 0;
  uint32_t read_length = 0;
  uint16_t read_code = 0xFFFF;
  uint32_t read_count = 0;
  // When set, DbgEvaluateExpr calls every service routine once with its
  // context and the name below, and keeps the 31 codes in table order.
  bool evaluate_calls_services = false;
  std::string service_name = "x";
  std::vector<uint16_t> service_codes;
  // Filled by the entries.
  std::vector<Evaltest_Call> log;
  uint64_t next_order = 0;

  // Every entry answers its success code and its own texts.
  void reset() {
    *this = Evaltest_Control();
    static const uint16_t success[entries] = {0,  0,  0,  2,  0,  8,  14, 0,  16, 18, 20, 22,
                                              24, 26, 28, 30, 32, 0,  38, 46, 0,  0,  0,  0,
                                              0,  0,  50, 52, 0,  56, 0,  0,  0,  61, 66, 69};
    for (int i = 0; i < entries; ++i) {
      codes[i] = success[i];
      for (int j = 0; j < 3; ++j)
        texts[i][j] = "e" + std::to_string(i) + "t" + std::to_string(j);
    }
  }
  Evaltest_Control() = default;
  Evaltest_Control &operator=(const Evaltest_Control &) = default;
  Evaltest_Control(const Evaltest_Control &) = default;

  // The calls of one entry.
  std::vector<const Evaltest_Call *> calls(const std::string &entry) const {
    std::vector<const Evaltest_Call *> found;
    for (const Evaltest_Call &call : log)
      if (call.entry == entry)
        found.push_back(&call);
    return found;
  }
};

using Evaltest_Control_Entry = Evaltest_Control *(*)();
