// The option lists of the driver services: D/U texts, -I texts, C-include and
// TOV-include lists.
#include "driver/fe_driver.h"
#include "tov/tov_state.h"

#include <cstring>

namespace {

// Longest -I text the option keeps.
constexpr size_t kMaxIncludeText = 256;

// One static instance holds the lists, in the order the options were given; feBeginSource replays
// the defines in that order, so a later text acts on an earlier one.
struct OptionLists {
  std::vector<FeDefineText> defines;
  std::vector<std::string> includeDirs;
  FeCIncludeLists cInclude;
  FeCIncludeLists tovInclude;
};

OptionLists &lists() {
  static OptionLists l;
  return l;
}

} // namespace

void FeCIncludeLists::add(const char *text, bool toFirst) {
  if (text == nullptr)
    return;
  (toFirst ? first : second).emplace_back(text);
}

extern "C" void feAddDefineText(const char *text, bool undefine) {
  if (text == nullptr)
    return;
  lists().defines.push_back({text, undefine});
}

extern "C" void feAddIncludeDir(const char *text) {
  // A text of 256 characters is kept; one of 257 is dropped without a message.
  if (text == nullptr || std::strlen(text) > kMaxIncludeText)
    return;
  lists().includeDirs.emplace_back(text);
  // The cached include array was built from these texts and would miss the new one.
  feInvalidateIncludeArray();
}

extern "C" void feAddCIncludeDir(const char *text, bool first) {
  lists().cInclude.add(text, first);
}

extern "C" void feAddTovIncludeDir(const char *text) { lists().tovInclude.add(text, true); }

const std::vector<FeDefineText> &feDefineTexts() { return lists().defines; }
const std::vector<std::string> &feIncludeDirTexts() { return lists().includeDirs; }
FeCIncludeLists &feCIncludeLists() { return lists().cInclude; }
FeCIncludeLists &feTovIncludeLists() { return lists().tovInclude; }

// Also drops the release-order requests, which live in the object-model state rather than in these
// lists, and the include array built from the -I texts.
void feClearOptionLists() {
  OptionLists &l = lists();
  l.defines.clear();
  l.includeDirs.clear();
  l.cInclude.clear();
  l.tovInclude.clear();
  orx::fe::tovState().releaseOrderRequests.clear();
  feInvalidateIncludeArray();
}
