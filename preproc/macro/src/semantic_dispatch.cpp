// ZAMKESEM: what each reduced open-code rule does. The error productions report their messages
// (chosen by the offending token where the rule says so); a statement's error mark lasts to its
// end.
#include "macro_parse_tables.h"
#include "macro_run.h"
#include "macro_scanner.h"
#include "macro_storage.h"
#include "macro_text.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace pp::macro {
namespace {

OPEN_CODE_PARSER &prs() { return currentRun()->parser; }

std::string_view offending() {
  const OPEN_CODE_PARSER &p = prs();
  return {p.offending_text, static_cast<size_t>(std::clamp(p.offending_length, 0, 100))};
}

bool wordToken() {
  const int16_t c = prs().offending_code;
  return c == TK_IDENTIFIER || c == TK_NUMBER || c == TK_STRING;
}

bool reservedWord(std::string_view name) {
  static constexpr std::string_view words[] = {
      "DO",       "GO",        "IF",        "ACT",       "DCL",    "END",     "ELSE",
      "GOTO",     "SCAN",      "THEN",      "WHEN",      "NOTE",   "PROC",    "DEACT",
      "OTHER",    "MACRO",     "NOSCAN",    "RESCAN",    "SELECT", "DECLARE", "INCLUDE",
      "ACTIVATE", "OTHERWISE", "PROCEDURE", "DEACTIVATE"};
  return std::find(std::begin(words), std::end(words), name) != std::end(words);
}

// The message of an error production (0: none) and whether the token is its insert.
struct ErrorMessage {
  int32_t number;
  bool with_token;
};

ErrorMessage errorMessage(int16_t rule) {
  OPEN_CODE_PARSER &p = prs();
  const bool misused = !wordToken() && reservedWord(offending());
  switch (rule) {
  case 21: {
    const std::string_view t = offending();
    if (t == "END")
      return {8683, false};
    if (t == "THEN" || t == "ELSE" || p.offending_code == TK_PERCENT_ELSE)
      return {8604, false};
    return {8621, true};
  }
  case 22:
  case 26:
  case 50:
  case 57:
    return misused ? ErrorMessage{8706, true} : ErrorMessage{8709, false};
  case 23:
    return {8715, false};
  case 24:
  case 36:
  case 37:
  case 42:
    if (rule != 42)
      p.statement_in_error = 1;
    if (misused)
      return {8645, true};
    return {rule == 24 ? 8630 : rule == 42 ? 8604 : 8680, false};
  case 25:
    p.statement_in_error = 1;
    return {wordToken() ? 8629 : 8632, false};
  case 27:
    return {8714, true};
  case 28:
    return {8701, false};
  case 29:
    return {8641, false};
  case 30:
    return {8704, true};
  case 31:
  case 32:
  case 33:
    return {8605, false};
  case 34:
    return {8602, false};
  case 35:
    return {8307, false};
  case 38:
    return {8690, false};
  case 39:
    return {8733, false};
  case 41:
    return {8657, false};
  case 46:
    p.statement_in_error = 1;
    return {8637, false};
  case 51:
    return {8712, true};
  case 52:
    return {8723, false};
  case 53:
    return {8709, false};
  case 54:
    return {8642, false};
  case 55:
    return {8703, false};
  case 70:
    p.statement_in_error = 0;
    return {8616, false};
  case 71:
    return {8761, false};
  default:
    return {0, false};
  }
}

} // namespace
} // namespace pp::macro

using namespace pp::macro;

extern "C" void ZAMKESEM(int16_t rule) {
  MACRO_RUN_STATE &r = *currentRun();
  OPEN_CODE_PARSER &p = r.parser;
  if (r.driver.debugma) {
    char field[20];
    decimalField(rule, field, 20);
    printText(1, std::string_view(field, sizeof field));
  }
  if (rule < 250) {
    const ErrorMessage m = errorMessage(rule);
    if (m.number != 0 && r.scanner.token.code != TK_INVALID) {
      if (m.with_token)
        report(m.number, p.offending_text, p.offending_length);
      else
        report(m.number);
    }
    return;
  }
  switch (rule) {
  case 288:
  case 301: // the end of a % statement
    p.statement_in_error = 0;
    break;
  case 286:
  case 287: // after every statement its temporaries go
    ZAMKUTMP(0, nullptr);
    break;
  case 341: // a procedure definition follows
    ZAMKDEF();
    break;
  default:
    break;
  }
}
