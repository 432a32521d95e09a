// ZAMKETAB and the open-code symbol table: keywords by length, then one- and two-character
// symbols.
#include "macro_parse_tables.h"
#include "macro_run.h"
#include "macro_scanner.h"

#include <cstring>

namespace pp::macro {
namespace {

// Looks up macro keywords and symbols by length class in one static table and turns a match into a
// code, a variant and a 1-based row number. lookupSymbol searches just the rows of the class the
// caller passes, while symbolName and symbolNameOfCode go the other way, from row or code to
// spelling. ZAMKETAB uses the lookup to give the current run's scanner its parse tables and five
// codes, so a run must be current before it is called.
struct SymbolRow {
  const char *name;
  int16_t code;
  int16_t variant;
};

// Rows 1 to 68.
constexpr SymbolRow rows[SYMBOL_ROWS] = {
    {"DO", 26, 0},         {"IF", 28, 0},       {"GO", 32, 0},        {"TO", 33, 0},
    {"BY", 45, 0},         {"DCL", 5, 0},       {"EXT", 6, 0},        {"INT", 7, 0},
    {"ACT", 9, 1},         {"END", 35, 0},      {"CHAR", 8, 0},       {"PROC", 12, 1},
    {"ELSE", 27, 0},       {"THEN", 29, 0},     {"GOTO", 34, 0},      {"KEYS", 37, 0},
    {"SCAN", 39, 0},       {"WHEN", 42, 0},     {"WITH", 44, 0},      {"NOTE", 49, 0},
    {"DEACT", 10, 0},      {"OTHER", 11, 1},    {"MACRO", 12, 0},     {"ENTRY", 30, 0},
    {"TRACE", 36, 0},      {"FIXED", 40, 0},    {"SELECT", 41, 0},    {"RESCAN", 46, 0},
    {"NOSCAN", 48, 0},     {"DECLARE", 5, 1},   {"BUILTIN", 31, 0},   {"INCLUDE", 38, 0},
    {"REPLACE", 43, 0},    {"EXTERNAL", 6, 1},  {"INTERNAL", 7, 1},   {"ACTIVATE", 9, 0},
    {"NORESCAN", 47, 0},   {"CHARACTER", 8, 1}, {"OTHERWISE", 11, 0}, {"PROCEDURE", 12, 2},
    {"DEACTIVATE", 10, 1}, {"+", 2, 0},         {"-", 2, 1},          {"/", 3, 0},
    {"<", 4, 0},           {">", 4, 1},         {")", 13, 0},         {"(", 14, 0},
    {";", 15, 0},          {",", 16, 0},        {":", 17, 0},         {"=", 18, 0},
    {"&", 19, 0},          {"|", 20, 0},        {"^", 22, 0},         {"%", 23, 0},
    {"*", 25, 0},          {"//", 3, 1},        {"<=", 4, 2},         {">=", 4, 3},
    {"^=", 4, 4},          {"^<", 4, 5},        {"^>", 4, 6},         {"=<", 4, 7},
    {"=>", 4, 8},          {"::", 21, 0},       {"||", 24, 0},        {"/*", 57, 0},
};

// First and last row of each lookup class 1 to 19.
constexpr int16_t first_row[SYMBOL_CLASSES] = {0, 1, 6, 11, 21, 27, 30, 34, 38, 41,
                                               0, 0, 0, 0,  0,  0,  42, 58, 0};
// Limits are inclusive and 1-based, so they must change together with the order of rows. Class 3,
// for example, covers rows 6 to 10, DCL to END.
constexpr int16_t last_row[SYMBOL_CLASSES] = {0, 5, 10, 20, 26, 29, 33, 37, 40, 41,
                                              0, 0, 0,  0,  0,  0,  57, 68, 0};

} // namespace

SymbolMatch lookupSymbol(int cls, const char *text, int32_t length) {
  if (cls < 1 || cls > SYMBOL_CLASSES || length < 1 || length > 10)
    return {0, 0, 0};
  // Key and name are both padded to 10 blanks, so a prefix does not match: "DO" in class 2 gives
  // {26, 0, 1}, "D" gives zeros. Case matters.
  char key[10];
  std::memset(key, ' ', sizeof key);
  std::memcpy(key, text, static_cast<size_t>(length));
  // A class without rows has 0 in both limits; testing for row 0 ends the loop before rows[-1]
  // would be read.
  for (int16_t row = first_row[cls - 1]; row != 0 && row <= last_row[cls - 1]; ++row) {
    char name[10];
    std::memset(name, ' ', sizeof name);
    const SymbolRow &r = rows[row - 1];
    std::memcpy(name, r.name, std::strlen(r.name));
    if (std::memcmp(name, key, sizeof key) == 0)
      return {r.code, r.variant, row};
  }
  return {0, 0, 0};
}

const char *symbolName(int16_t row) {
  return row >= 1 && row <= SYMBOL_ROWS ? rows[row - 1].name : "";
}

// Spellings can share a code and the first in table order wins: 12 gives PROC, not MACRO or
// PROCEDURE.
const char *symbolNameOfCode(int16_t code) {
  for (const SymbolRow &r : rows)
    if (r.code == code)
      return r.name;
  return "";
}

} // namespace pp::macro

extern "C" void ZAMKETAB() {
  OPEN_CODE_SCANNER &s = pp::macro::currentRun()->scanner;
  s.parse_tables = &OPEN_CODE_TABLES;
  s.percent_code = pp::macro::lookupSymbol(17, "%", 1).code;
  // "-" has the same code 2 and differs just in its variant.
  s.plus_code = pp::macro::lookupSymbol(17, "+", 1).code;
  s.colon_code = pp::macro::lookupSymbol(17, ":", 1).code;
  s.semicolon_code = pp::macro::lookupSymbol(17, ";", 1).code;
  s.include_code = pp::macro::lookupSymbol(7, "INCLUDE", 7).code;
}
