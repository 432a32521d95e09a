// The procedure language's token table: keywords by length and the one- and two-character
// symbols, with their codes and subcodes.
#include "macro_procedure_tokens.h"

#include <array>
#include <cstring>
#include <string_view>

namespace pp::macro {
namespace {

// Keywords and symbols are listed once with their codes, then copied on first use into a table
// grouped by class, so that a lookup compares only the spellings of one class. Indices are
// 1-based, which leaves 0 to mean that nothing was found. A caller looks a spelling up to get its
// index and passes that index on to read the code and subcode, while a search by code goes through
// the whole table. Spellings that share a code differ in subcode, as ANS (5, 0) and ANSWER (5, 1)
// do.
struct Spelling {
  std::string_view text;
  int16_t code;
  int16_t subcode;
};

constexpr Spelling kSpellings[] = {
    {"ANS", 5, 0},        {"ANSWER", 5, 1},      {"CHAR", 6, 0},
    {"CHARACTER", 6, 1},  {"DCL", 7, 0},         {"DECLARE", 7, 1},
    {"EXT", 8, 0},        {"EXTERNAL", 8, 1},    {"INT", 9, 0},
    {"INTERNAL", 9, 1},   {"ACTIVATE", 10, 0},   {"ACT", 10, 1},
    {"DEACT", 11, 0},     {"DEACTIVATE", 11, 1}, {"OTHER", 12, 0},
    {"OTHERWISE", 12, 1}, {"BANS", 13, 0},       {"BLOCKANSWER", 13, 1},
    {"EANS", 14, 0},      {"ENDANSWER", 14, 1},  {"MACRO", 15, 0},
    {"PROC", 15, 1},      {"PROCEDURE", 15, 2},  {"STMT", 16, 0},
    {"STATEMENT", 16, 1}, {"FOREVER", 17, 0},    {"LOOP", 17, 1},
    {"DO", 31, 0},        {"BY", 32, 0},         {"CODE", 33, 0},
    {"RETURN", 34, 0},    {"INCLUDE", 35, 0},    {"ELSE", 36, 0},
    {"IF", 37, 0},        {"THEN", 38, 0},       {"BUILTIN", 39, 0},
    {"GO", 40, 0},        {"TO", 41, 0},         {"GOTO", 42, 0},
    {"END", 43, 0},       {"WHILE", 44, 0},      {"REPEAT", 45, 0},
    {"UNTIL", 46, 0},     {"LEAVE", 47, 0},      {"ITERATE", 48, 0},
    {"SCAN", 49, 0},      {"FIXED", 50, 0},      {"SELECT", 51, 0},
    {"WHEN", 52, 0},      {"TRACE", 53, 0},      {"KEYS", 54, 0},
    {"RETURNS", 55, 0},   {"RESCAN", 56, 0},     {"NORESCAN", 57, 0},
    {"NOSCAN", 58, 0},    {"NOTE", 59, 0},       {"+", 2, 0},
    {"-", 2, 1},          {"/", 3, 0},           {"//", 3, 1},
    {"<", 4, 0},          {">", 4, 1},           {"<=", 4, 2},
    {">=", 4, 3},         {"^=", 4, 4},          {"^<", 4, 5},
    {"^>", 4, 6},         {"=<", 4, 7},          {"=>", 4, 8},
    {")", 18, 0},         {"(", 19, 0},          {";", 20, 0},
    {",", 21, 0},         {":", 22, 0},          {"=", 23, 0},
    {"&", 24, 0},         {"|", 25, 0},          {"::", 26, 0},
    {"^", 27, 0},         {"%", 28, 0},          {"||", 29, 0},
    {"*", 30, 0},         {"/*", 66, 0},
};
constexpr int kEntries = sizeof kSpellings / sizeof kSpellings[0];
static_assert(kEntries == 83);

// Class of a spelling: its length for words, 17 and 18 for symbols of one and two characters.
constexpr int classOf(const Spelling &s) {
  return (s.text[0] >= 'A' && s.text[0] <= 'Z') ? static_cast<int>(s.text.size())
                                                : 16 + static_cast<int>(s.text.size());
}

// The table grouped by class, and per class its first and last index (0 and 0 when empty).
struct Table {
  std::array<PROCEDURE_TOKEN_ENTRY, kEntries> entries{};
  int16_t first[19] = {};
  int16_t last[19] = {};
  Table() {
    int16_t n = 0;
    for (int cls = 1; cls <= 18; ++cls)
      for (const Spelling &s : kSpellings) {
        if (classOf(s) != cls)
          continue;
        // N is raised before first and last are set, so these hold 1-based positions: DO, BY, IF,
        // GO and TO give class 2 the range 1 to 5, and class 3 starts at 6.
        PROCEDURE_TOKEN_ENTRY &e = entries[static_cast<size_t>(n++)];
        std::memset(e.spelling, ' ', sizeof e.spelling);
        std::memcpy(e.spelling, s.text.data(), s.text.size());
        e.code = s.code;
        e.subcode = s.subcode;
        if (first[cls] == 0)
          first[cls] = n;
        last[cls] = n;
      }
  }
};

const Table &table() {
  static const Table t;
  return t;
}

} // namespace

int16_t lookupProcedureToken(int cls, const char *text, int32_t length) {
  const Table &t = table();
  if (cls < 1 || cls > 18 || length < 1 || length > 16 || t.first[cls] == 0)
    return 0;
  // Both sides are padded with blanks to 16 bytes and compared exactly, so the caller must fold a
  // word to upper case first.
  char field[16];
  std::memset(field, ' ', sizeof field);
  std::memcpy(field, text, static_cast<size_t>(length));
  for (int16_t i = t.last[cls]; i >= t.first[cls]; --i)
    if (std::memcmp(t.entries[static_cast<size_t>(i - 1)].spelling, field, sizeof field) == 0)
      return i;
  return 0;
}

// INDEX must lie between 1 and kEntries; the 0 of a failed lookup has no entry and must be tested
// for beforehand.
const PROCEDURE_TOKEN_ENTRY &procedureToken(int16_t index) {
  return table().entries[static_cast<size_t>(index - 1)];
}

// When several spellings share CODE, the shortest class wins, not the first one listed: code 15
// finds PROC, although MACRO stands before it in kSpellings.
int16_t procedureTokenOfCode(int16_t code) {
  const Table &t = table();
  for (int16_t i = 1; i <= kEntries; ++i)
    if (t.entries[static_cast<size_t>(i - 1)].code == code)
      return i;
  return 0;
}

} // namespace pp::macro
