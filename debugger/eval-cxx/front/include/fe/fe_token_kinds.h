// Front-end token kinds (0-220) and their spellings.
#pragma once

#include "pp/pp_literal.h"
#include "pp/pp_token.h"

#include <string_view>

namespace orx::fe {

constexpr int kFeKindCount = 221;
enum : int {
  kFeEndOfInput = 1,
  kFeEndOfLine = 2,
  kFeIdentifier = 7,
  kFeString = 8,
  kFeWideString = 10,
  kFeInvalid = 12,
  kFeChar = 15,
  kFeWideChar = 17,
  kFeInt = 19,
  kFeLong = 20,
  kFeLongLong = 21,
  kFeUnsignedInt = 22,
  kFeUnsignedLong = 23,
  kFeUnsignedLongLong = 24,
  kFeFloat = 29,
  kFeDouble = 30,
  kFeLongDouble = 31,
};

// The spelling of KIND from the spelling table (empty for kinds without one).
std::string_view tokenSpellingOf(int kind);
// The spelling of KIND as diagnostics print it: its alternative form when ALTERNATIVE is set and
// one exists; the captions 3017 and 3016 for end of input and end of line.
std::string_view tokenSpelling(int kind, bool alternative);

class FeKeywordTable;

// How string literal spellings are decoded.
struct FeLiteralOptions {
  bool multibyte = false;      // characters of the ANSI code page, else one byte each
  bool bigEndian = false;      // wide units stored most significant byte first
  bool countedStrings = false; // "\p..." gives a length byte first
};

struct FeLexSettings {
  bool cplusplus = false;
  bool longLong = true;
  // Long double constants keep the 80-bit value; when off they are read as double and widened.
  bool longDouble80 = true;
  // When set, identifiers are keywords by this table instead of the fixed C/C++
  // split.
  const FeKeywordTable *keywords = nullptr;
  FeLiteralOptions literals;
};

// The front-end kind of a preprocessor token; 0 when the token is dropped (a
// stray character: message 37). Conversion messages go to MESSAGES when given.
int feTokenKind(const orx::pp::PpTok &t, const FeLexSettings &settings,
                orx::pp::PpLiteralMessages *messages = nullptr);

} // namespace orx::fe
