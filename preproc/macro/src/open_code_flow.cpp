// Open code's labels, forward %GOTO with its label search, and %DO groups closed by %END.
#include "macro_dictionary.h"
#include "macro_procedures.h"
#include "macro_run.h"
#include "macro_scanner.h"
#include "macro_statement.h"
#include "macro_storage.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace pp::macro {
namespace {

MACRO_RUN_STATE &run() { return *currentRun(); }
OPEN_CODE_PARSER &prs() { return currentRun()->parser; }

bool reservedStatementWord(std::string_view name) {
  static constexpr std::string_view words[] = {
      "DO",     "GO",      "IF",      "ACT",      "DCL",       "END",       "ELSE",   "GOTO",
      "SCAN",   "THEN",    "WHEN",    "NOTE",     "DEACT",     "OTHER",     "NOSCAN", "RESCAN",
      "SELECT", "DECLARE", "INCLUDE", "ACTIVATE", "OTHERWISE", "DEACTIVATE"};
  return std::find(std::begin(words), std::end(words), name) != std::end(words);
}

DICT_REQUEST request(const std::string &name, uint8_t function) {
  DICT_REQUEST r{};
  r.table = currentDictionary();
  r.function = function;
  r.name_length = static_cast<int32_t>(name.size());
  std::memcpy(r.name, name.data(), name.size());
  return r;
}

// The label just read: the token before its colon.
std::string labelToken() {
  const OPEN_CODE_TOKEN &t = run().scanner.previous;
  return std::string(t.text, static_cast<size_t>(std::clamp<int32_t>(t.length, 0, 100)));
}

void defineLabel(const std::string &name) {
  if (reservedStatementWord(name)) {
    report(8305, name.data(), static_cast<int32_t>(name.size()));
    return;
  }
  DICT_REQUEST look = request(name, DF_LOOKUP_ONLY | DF_ATTRIBUTES);
  ZAMKUDIC(&look);
  if (!(look.function & DF_NOT_FOUND)) {
    report((look.attributes[0] & DK_LABEL) ? 8623 : 8622, name.data(),
           static_cast<int32_t>(name.size()));
    return;
  }
  DICT_REQUEST add = request(name, DF_ATTRIBUTES);
  add.attributes[0] = DK_LABEL;
  ZAMKUDIC(&add);
}

} // namespace
} // namespace pp::macro

using namespace pp::macro;

extern "C" {

void ZAMKELBL(int16_t rule) {
  if (rule != 290)
    return;
  OPEN_CODE_PARSER &p = prs();
  MACRO_DRIVER_STATE &d = run().driver;
  const std::string name = labelToken();
  const bool found = d.label_search;
  if (d.label_search) {
    if (name != std::string_view(p.searched_label, static_cast<size_t>(p.searched_length)))
      return;
    d.label_search = 0; // the label searched for: text is written again from here
    p.search_dos = 0;
  }
  defineLabel(name);
  const int32_t at = pushNameEntry(SE_LABEL, name);
  if (found)
    p.found_label = at + 1; // a procedure's entry name cannot be a %GOTO target
}

void ZAMKEGO(int16_t) {
  OPEN_CODE_PARSER &p = prs();
  if (entryKind(topEntry()) != SE_NAME)
    return;
  const std::string name = entryName(topEntry());
  popEntry();
  DICT_REQUEST look = request(name, DF_LOOKUP_ONLY | DF_ATTRIBUTES);
  ZAMKUDIC(&look);
  if (!(look.function & DF_NOT_FOUND) && (look.attributes[0] & DK_LABEL)) {
    report(8669, name.data(), static_cast<int32_t>(name.size())); // open code goes forward only
    return;
  }
  p.searched_length = static_cast<int32_t>(name.size());
  std::memcpy(p.searched_label, name.data(), name.size());
  p.search_dos = 0;
  run().driver.label_search = 1;
}

void ZAMKEEND(int16_t rule) {
  OPEN_CODE_PARSER &p = prs();
  std::string closing;
  if ((rule == 391 || rule == 392) && entryKind(topEntry()) == SE_NAME) {
    closing = entryName(topEntry());
    popEntry();
  }
  if (p.do_depth == 0) {
    report(8683);
    return;
  }
  // Down to the group's own entry; the labels of the %END statement go with it.
  while (topEntry() >= 0 && entryKind(topEntry()) != SE_DO)
    popEntry();
  if (topEntry() >= 0) {
    const std::string own = entryName(topEntry());
    if (!closing.empty() && closing != own)
      report(8689, closing.data(), static_cast<int32_t>(closing.size()));
    popEntry();
  }
  --p.do_depth;
}

} // extern "C"

namespace pp::macro {

// A %DO statement: its label prefixes, already defined, go into the group's entry.
void openDoGroup() {
  OPEN_CODE_PARSER &p = prs();
  std::string label;
  while (entryKind(topEntry()) == SE_LABEL) {
    if (label.empty())
      label = entryName(topEntry());
    popEntry();
  }
  pushNameEntry(SE_DO, label);
  ++p.do_depth;
}

// The end of a statement: labels not taken by a %DO are done.
void dropLabels() {
  while (entryKind(topEntry()) == SE_LABEL)
    popEntry();
}

} // namespace pp::macro
