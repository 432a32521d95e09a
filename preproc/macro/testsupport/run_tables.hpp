// Pieces of the run fixture: pass tables made by hand and the reading of messages and listing
// lines.
#pragma once

#include "macro_run.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pp::macro::test {

struct RecordedMessage {
  int32_t number;
  int16_t severity4;
  std::vector<std::string> inserts;
};

struct PrintedLine {
  int16_t carriage_control;
  std::string text; // trailing blanks dropped
};

// A zeroed pass table of ENTRIES entries, held in the run state.
void makePassTable(MACRO_RUN_STATE &state, int entries);
// A dictionary for pass PASS (from 1), recorded in its pass-table entry.
int16_t makePassDictionary(MACRO_RUN_STATE &state, int pass);
// The test compiler's listing from line FROM as printed lines: a skip of k lines before a line is
// its carriage control k + 1; lines for which LEFT_OUT answers true are passed over.
std::vector<PrintedLine> printedLines(const std::vector<std::string> &listing, size_t from,
                                      const std::function<bool(size_t)> &left_out = {});

} // namespace pp::macro::test
