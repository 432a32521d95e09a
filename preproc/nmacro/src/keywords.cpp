// The keyword list and its lookup.
#include "nmac_lexer.h"

#include <array>
#include <cstring>
#include <string_view>

namespace nmac {
namespace {

// Maps keyword spellings to numbers and back. A keyword's number is its position in this array
// plus one, so the order must match the VOC_ constants. findKeyword keeps a short form apart,
// while KEYWORD_LOOKUP merges it with its long form; the lexer takes a token's text from the first
// and its value from the second. vocabularyText hands out length-prefixed copies of the same
// spellings.
constexpr std::array<std::string_view, VOC_LAST> kKeywords = {
    "ACT",        "ACTIVATE",      "ANS",       "ANSWER",    "BUILTIN",    "BY",
    "CHAR",       "CHARACTER",     "COL",       "COLUMN",    "CONVERSION", "DCL",
    "DEACT",      "DEACTIVATE",    "DECLARE",   "DIM",       "DIMENSION",  "DO",
    "ELSE",       "END",           "ENTRY",     "ERROR",     "EXT",        "EXTERNAL",
    "FIXED",      "FIXEDOVERFLOW", "FOREVER",   "GO",        "GOTO",       "IF",
    "INCLUDE",    "INT",           "INTERNAL",  "INVALIDOP", "ITERATE",    "KEYS",
    "LEAVE",      "LOOP",          "MAR",       "MARGINS",   "NOPRINT",    "NORESCAN",
    "NOSCAN",     "NOTE",          "OPTION",    "OTHER",     "OTHERWISE",  "OVERFLOW",
    "PAGE",       "POP",           "PRINT",     "PROC",      "PROCEDURE",  "PUSH",
    "REPEAT",     "REPLACE",       "RESCAN",    "RETURN",    "RETURNS",    "SCAN",
    "SELECT",     "SIZE",          "SKIP",      "STATEMENT", "STMT",       "STRINGRANGE",
    "STRINGSIZE", "THEN",          "TO",        "UNDERFLOW", "UNTIL",      "WHEN",
    "WHILE",      "WITH",          "ZERODIVIDE"};

// Short forms and their long forms.
int16_t longForm(int16_t number) {
  switch (number) {
  case VOC_ACT:
    return VOC_ACTIVATE;
  case VOC_ANS:
    return VOC_ANSWER;
  case VOC_CHAR:
    return VOC_CHARACTER;
  case VOC_COL:
    return VOC_COLUMN;
  case VOC_DCL:
    return VOC_DECLARE;
  case VOC_DEACT:
    return VOC_DEACTIVATE;
  case VOC_EXT:
    return VOC_EXTERNAL;
  case VOC_INT:
    return VOC_INTERNAL;
  case VOC_MAR:
    return VOC_MARGINS;
  case VOC_OTHER:
    return VOC_OTHERWISE;
  case VOC_PROC:
    return VOC_PROCEDURE;
  case VOC_STMT:
    return VOC_STATEMENT;
  // Other numbers pass unchanged, VOC_NONE_SUCH among them, so KEYWORD_LOOKUP needs no test of its
  // own.
  default:
    return number;
  }
}

// Length-prefixed copies of the keywords.
struct Texts {
  // The characters follow the 16-bit length directly, with no ending zero. The longest keyword,
  // FIXEDOVERFLOW, has 13; one of more than 14 needs a larger array.
  struct Entry {
    int16_t length;
    char text[14];
  };
  Entry entries[VOC_LAST];
  Texts() {
    for (size_t i = 0; i < kKeywords.size(); ++i) {
      entries[i].length = static_cast<int16_t>(kKeywords[i].size());
      std::memcpy(entries[i].text, kKeywords[i].data(), kKeywords[i].size());
    }
  }
};

const Texts &texts() {
  // Built on first use and kept until the program ends, so pointers from vocabularyText stay
  // valid.
  static const Texts t;
  return t;
}

} // namespace

const int16_t *vocabularyText(int16_t number) {
  if (number < 1 || number > VOC_LAST)
    return nullptr;
  return &texts().entries[number - 1].length;
}

int16_t findKeyword(const char *text, int32_t length) {
  if (length < 1 || length > 31)
    return VOC_NONE_SUCH;
  const std::string_view name(text, static_cast<size_t>(length));
  // The comparison is exact and the list is in upper case, so the text must be folded before. DCL
  // at index 11 gives 12.
  for (size_t i = 0; i < kKeywords.size(); ++i)
    if (kKeywords[i] == name)
      return static_cast<int16_t>(i + 1);
  // finishIdentifier tests the result as true or false, which relies on VOC_NONE_SUCH being zero.
  return VOC_NONE_SUCH;
}

int16_t KEYWORD_LOOKUP(const char *text, int32_t length) {
  return longForm(findKeyword(text, length));
}

} // namespace nmac
