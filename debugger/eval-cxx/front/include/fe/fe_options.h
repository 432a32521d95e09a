// The front end's settings, their defaults and the preprocessor option block.
#pragma once

#include "fe/fe_keywords.h"

#include <cstdint>
#include <string>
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
  bool messagesSuppressed = false;
  bool languageLevel = false;
};

enum : uint8_t {
  kPpListSource = 0x01,
  kPpListPosition = 0x02,
  kPpOutput1 = 0x04,
  kPpOutput2 = 0x08,
  kPpPponly = 0x20,
  kPpP1 = 0x40,
  kPpP2 = 0x80,
};

struct FeSettings {
  bool ansialias = false;
  bool attr = false;
  bool browseFull = false;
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
  uint16_t maxerrCount = 0;
  uint8_t maxerrSeverity = 4;
  bool longlong = false;
  bool exppragma = false;
  // Front-end switches no option sets.
  bool listingPosition = false;
  bool output1 = false;
  bool output2 = false;
  bool includeGuards = true;
  bool listing = false;
  // Derived by feApplyOptions and feOptionsDone.
  bool crossReference = false;
  uint32_t severityLimit = 0;
};

// Every setting at its default.
void feOptionDefaults(FeSettings &s);
// The defaults changed to what expressions are compiled with.
void feEvaluatorOptions(FeSettings &s, FePpOptions &pp);
// Derives the dependent settings and copies them into the preprocessor's block.
void feApplyOptions(FeSettings &s, FePpOptions &pp);
// Turns the maxerr severity into the error-severity limit.
void feOptionsDone(FeSettings &s);
// What the keyword set follows.
FeKeywordSettings feKeywordSettings(const FeSettings &s);

} // namespace orx::fe
