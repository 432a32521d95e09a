// The front end's settings, their defaults and the preprocessor option block.
#pragma once

#include "fe/fe_keywords.h"
#include "fe/fe_list.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orx::fe {

// The fields of the preprocessor option block that the settings reach.
struct FePpOptions {
  uint32_t tabWidth = 0;
  bool altSpellings = false;
  bool percentDigraph = false;
  bool dollar = false;
  bool cplusplus = false;
  bool signedChars = false;
  bool evaluator = false;
  bool multibyte = false;
  uint32_t includeNesting = 0;
  uint32_t lineLimit = 0;
  bool redefinitionReplaces = false;
  bool guardChecking = false;
  bool exppragma = false;
  std::string codeSet;
  uint8_t listing = 0; // source, position, two output bits, -, pponly, two P bits
  bool c = false;
  // Switches no option writes; tests and programs set them directly.
  bool assertions = false;
  bool includeOnce = false;
  bool trigraphProtection = false; // trigraphs inside literals are left as they stand
  bool keepStreamTexts = false;    // PpOptions::keepStreamTexts
  // Source margins and sequence-number columns (columns from 1; right margin 0: line end).
  bool margins = false;
  uint32_t leftMargin = 1;
  uint32_t rightMargin = 0;
  bool sequence = false;
  uint32_t sequenceFirst = 0;
  uint32_t sequenceLast = 0;
  bool messagesSuppressed = false;
  bool languageLevel = false;
  // Message switches, written only by the info state: an enable switch lets its
  // preprocessor message through, a disable switch stops it.
  std::bitset<128> messageEnable;
  bool disable101 = false;
  bool disable102 = false;
  std::bitset<13> furtherEnable; // switches no message tests
  std::bitset<3> furtherDisable;
};

// Whether preprocessor message N may be reported under the message switches.
bool ppMessageAllowed(const FePpOptions &pp, int n);

enum : uint8_t {
  kPpListSource = 0x01,
  kPpListPosition = 0x02,
  kPpOutput1 = 0x04,
  kPpOutput2 = 0x08,
  kPpPponly = 0x20,
  kPpP1 = 0x40,
  kPpP2 = 0x80,
};

inline constexpr int kFeInfoGroups = 37;
using FeInfoState = std::array<uint8_t, kFeInfoGroups>;

struct FeAlignRule;

// The alignment-rule stack the "align" option pushes onto; it owns its records.
struct FeAlignStack {
  FeAlignStack() = default;
  ~FeAlignStack();
  FeAlignStack(FeAlignStack &&other) noexcept;
  FeAlignStack &operator=(FeAlignStack &&other) noexcept;
  FeAlignStack(const FeAlignStack &) = delete;
  FeAlignStack &operator=(const FeAlignStack &) = delete;

  FeAlignRule *top = nullptr;
};

struct FeSettings {
  std::optional<std::string> bText;
  FeAlignStack alignStack;
  uint8_t targetAlignment = 0; // where "align" goes in the pragma context
  bool ansialias = false;
  uint8_t attr = 0; // 2 = full
  bool browseFull = false;
  bool browse = false;
  uint8_t browseLevel = 0;
  bool overload = false;
  bool cplusplus = false;
  bool debug = false;
  bool digraph = false;
  bool honourDisjoint = true;
  bool honourIsolatedCall = true;
  uint16_t flagLevels[2] = {0, 0};
  uint16_t haltLevel = 12;
  bool eh = true;
  uint8_t inlineMode = 0;
  int languageLevel = kFeLevelExtended;
  bool list = false;
  bool listopt = false;
  bool longdouble = true;
  bool dbcs = false;
  uint8_t optimize = 0;
  bool p = true; // the P switch, cleared by the option
  bool pponly = false;
  bool c = false;
  bool profile = false;
  bool ro = true;
  bool rwvftable = false;
  bool signedChars = false;
  bool tovearlyinit = true;
  bool source = false;
  bool srcmsg = false;
  bool tempinc = true;
  bool phsinfo = false;
  uint8_t xref = 0;
  std::vector<FeInfoState> infoStates =
      std::vector<FeInfoState>(1); // back() is current
  uint8_t infoAppliedNinth =
      0; // the ninth group byte at the last feApplyInfoState
  uint16_t maxerrCount = 0;
  uint8_t maxerrSeverity = 4;
  bool longlong = false;
  bool exppragma = false;
  bool a = false;
  bool ae = false;
  bool makedep = false;
  bool autothread = false;
  bool signedBitfields = false;
  bool check[3] = {false, false, false};
  bool cIncludeSwitch = false;
  bool compattovmangling = false;
  bool dbgunref = false;
  bool dollar = false;
  bool heapdebug = false;
  bool idirfirst = false;
  bool ifs = false;
  bool impi = false;
  bool libansi = false;
  bool linedebug = false;
  bool macpstr = false;
  bool mapcr = false;
  bool mindebug = false;
  uint8_t objectModel = 0;
  bool once = false;
  bool oodb = false;
  bool pascal = false;
  bool print = false;
  bool prv = false;
  uint8_t rttiMode = 0;
  bool softcheck = false;
  bool tov = false;
  bool tovgs = false;
  bool tovvolattr = false;
  bool stdincOff = false;
  bool syntaxonly = false;
  bool listingSuppress = false;
  std::optional<std::string> tempincDir;
  uint32_t tempmax = 0;
  uint8_t vftable = 0;
  bool furtherSwitch = false;
  // Front-end switches no option sets.
  bool listingPosition = false;
  bool output1 = false;
  bool output2 = false;
  bool includeGuards = true;
  bool listing = false;
  // Derived by feApplyOptions and feOptionsDone.
  bool crossReference = false;
  uint32_t severityLimit = 0;
  // Set by feApplyOptions: each source begin then defines the language-level macros in its
  // fresh preprocessor.
  bool levelMacros = false;
};

// The driver's option sub-record: two lists, a limit and seven switches, at their start values.
struct FeOptionRecord {
  static constexpr int32_t kNoLimit = 2147483647;
  FeList lists[2];
  int32_t limit = kNoLimit;
  uint8_t switches[7] = {1, 1, 1, 1, 1, 1, 1};
};

// Every setting at its default.
void feOptionDefaults(FeSettings &s);
// The defaults changed to what expressions are compiled with.
void feEvaluatorOptions(FeSettings &s, FePpOptions &pp);
// Derives the dependent settings and copies them into the preprocessor's block; the
// language-level macros are set when a source begins.
void feApplyOptions(FeSettings &s, FePpOptions &pp);
// Checks g against linedebug and turns the maxerr severity into the
// error-severity limit.
void feOptionsDone(FeSettings &s);

// The info state stack.
void feInfoPush(FeSettings &s);
// Pops the current state; the last one stays.
void feInfoPop(FeSettings &s);
// Sets the current state's group that WORD names (an info suboption word, "all"
// or "none"); false for any other word.
bool feInfoSetGroup(FeSettings &s, std::string_view word, bool on);
// Writes the current state into the message switches.
void feInfoApply(const FeSettings &s, FePpOptions &pp);
// A value record for the output items (kind, code, value, byte).
using FeValueRecordSink =
    std::function<void(int kind, int code, int value, int byte)>;
// feInfoApply for the info pragma; first emits a kind 62 record when the ninth
// group byte changed since the last call.
void feApplyInfoState(FeSettings &s, FePpOptions &pp,
                      const FeValueRecordSink &emit = {});
// What the keyword set follows.
FeKeywordSettings feKeywordSettings(const FeSettings &s);

} // namespace orx::fe
