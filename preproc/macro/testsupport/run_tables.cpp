/*
 * Makes pass tables and dictionaries directly in a given run state, and turns a recorded listing
 * into lines with carriage controls. makePassTable must run before makePassDictionary, which
 * writes into the table.
 */
#include "run_tables.hpp"

#include "macro_dictionary.h"
#include "macro_procedures.h"
#include "macro_storage.h"

#include <cstring>

namespace pp::macro::test {

void makePassTable(MACRO_RUN_STATE &state, int entries) {
  int32_t size = entries * PT_ENTRY_SIZE;
  state.pass_table = ZAMKUALB(&size, 0x80, KIND_DIR);
  state.pass_room = entries;
  std::memset(ZAMKUTR(state.pass_table, 0), 0, static_cast<size_t>(size));
}

int16_t makePassDictionary(MACRO_RUN_STATE &state, int pass) {
  DICT_CONTROL control{0x08, 0, 0, 0};
  ZAMKUDAL(&control);
  // Passes count from 1 and entries from 0, so pass 1 is recorded at offset 0.
  store<int16_t>(ZAMKUTR(state.pass_table, (pass - 1) * PT_ENTRY_SIZE) + PT_DICTIONARY,
                 control.dictionary);
  return control.dictionary;
}

std::vector<PrintedLine> printedLines(const std::vector<std::string> &listing, size_t from,
                                      const std::function<bool(size_t)> &left_out) {
  std::vector<PrintedLine> out;
  int16_t carriage_control = 1;
  for (size_t i = from; i < listing.size(); ++i) {
    // Leaves a pending skip in force for the next line that is kept.
    if (left_out && left_out(i))
      continue;
    const std::string &line = listing[i];
    if (line.rfind("<skip ", 0) == 0) {
      // stoi stops at the first character that is not a digit, so "<skip 2>" gives 3. Of several
      // skips in a row, the last one counts.
      carriage_control = static_cast<int16_t>(std::stoi(line.substr(6)) + 1);
      continue;
    }
    std::string text = line;
    const auto end = text.find_last_not_of(' ');
    // A line of blanks only becomes empty but is still kept.
    text.resize(end == std::string::npos ? 0 : end + 1);
    out.push_back({carriage_control, std::move(text)});
    // A skip applies to one line only; the next goes back to single spacing.
    carriage_control = 1;
  }
  return out;
}

} // namespace pp::macro::test
