// ZAMKESEM: what each reduced open-code rule does. The error productions report their messages
// (chosen by the offending token where the rule says so); a statement's error mark lasts to its
// end.
#include "macro_parse_tables.h"
#include "macro_run.h"
#include "macro_scanner.h"
#include "macro_statement.h"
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
  case 46:
    p.statement_in_error = 1;
    return {8637, false};
  case 70:
    p.statement_in_error = 0;
    return {8616, false};
  default: {
    // The error productions whose message does not depend on the token.
    static constexpr struct {
      int16_t rule;
      ErrorMessage message;
    } fixed[] = {{23, {8715, false}}, {27, {8714, true}},  {28, {8701, false}}, {29, {8641, false}},
                 {30, {8704, true}},  {31, {8605, false}}, {32, {8605, false}}, {33, {8605, false}},
                 {34, {8602, false}}, {35, {8307, false}}, {38, {8690, false}}, {39, {8733, false}},
                 {41, {8657, false}}, {51, {8712, true}},  {52, {8723, false}}, {53, {8709, false}},
                 {54, {8642, false}}, {55, {8703, false}}, {71, {8761, false}}};
    for (const auto &f : fixed)
      if (f.rule == rule)
        return f.message;
    return {0, false};
  }
  }
}

// Drops the expression pieces of a failed statement from the top of the semantic stack.
void dropExpressionEntries() {
  for (;;) {
    const int16_t k = entryKind(topEntry());
    if (k != SE_REFERENCE && k != SE_NAME && k != 314 && k != SE_VALUE && k != SE_MULTIPLY &&
        k != SE_DIVIDE && k != 261 && k != SE_SIGN)
      return;
    popEntry();
  }
}

// The rules of %THEN, %ELSE and their clauses.
bool ifRule(int16_t rule) {
  return rule == 320 || rule == 321 || rule == 350 || rule == 352 || rule == 353 || rule == 354;
}

} // namespace
} // namespace pp::macro

using namespace pp::macro;

namespace {

// The innermost open %DO group or %IF clause, in every mode: the parser's recovery asks it.
void followConstructs(int16_t rule) {
  MACRO_RUN_STATE &r = *currentRun();
  OPEN_CODE_PARSER &p = r.parser;
  auto open = [&p](OPEN_CONSTRUCT c) {
    if (p.construct_count < OPEN_CONSTRUCTS)
      p.constructs[p.construct_count] = c;
    ++p.construct_count;
  };
  auto close = [&p](uint8_t kind) {
    if (p.construct_count > 0 &&
        (p.construct_count > OPEN_CONSTRUCTS || p.constructs[p.construct_count - 1].kind == kind))
      --p.construct_count;
  };
  switch (rule) {
  case 373: // %IF
    p.pending_if = {'I', r.driver.current_position, r.statement_number};
    break;
  case 353: // %THEN, %ELSE: a clause follows
  case 354:
  case 35:
    open(p.pending_if);
    break;
  case 321: // the clause's unit
  case 38:
  case 54:
    if (p.construct_count > 0 && p.construct_count <= OPEN_CONSTRUCTS &&
        p.constructs[p.construct_count - 1].kind == 'I')
      p.pending_if = p.constructs[p.construct_count - 1]; // its %ELSE belongs to it
    close('I');
    break;
  case 374: // %DO
    open({'D', 0, 0});
    break;
  case 348:
  case 349:
    close('D');
    break;
  default:
    break;
  }
}

} // namespace

extern "C" void ZAMKESEM(int16_t rule) {
  MACRO_RUN_STATE &r = *currentRun();
  OPEN_CODE_PARSER &p = r.parser;
  // A held concatenation is written before any rule that may read a value; the rules of the
  // operands that follow it (constants, operator marks) and the next concatenation keep it.
  if (rule != 454 && rule != 261 && rule != 262 && rule != 453 && rule != 457)
    ZAMKEJON();
  followConstructs(rule);
  if (r.driver.debugma) {
    char field[20];
    decimalField(rule, field, 20);
    printText(1, std::string_view(field, sizeof field));
  }
  if (r.driver.label_search) {
    // Text is skipped up to the label searched for; only the group structure is followed.
    switch (rule) {
    case 290:
      ZAMKELBL(rule);
      break;
    case 374:
      ++p.search_dos;
      break;
    case 389:
    case 390:
    case 391:
    case 392:
      if (p.search_dos > 0)
        --p.search_dos;
      break;
    case 341:
      ZAMKDEF(341);
      break;
    default:
      break;
    }
    return;
  }
  if (p.false_branch) {
    // A skipped clause is parsed only: its %IF structure is followed, nothing else runs.
    if (ifRule(rule)) {
      ZAMKEIF(rule);
      return;
    }
    switch (rule) {
    case 35:
      ZAMKEIF(354);
      break;
    case 38:
    case 54:
      ZAMKEIF(321);
      break;
    default:
      break;
    }
    return;
  }
  if (rule < 250) {
    const ErrorMessage m = errorMessage(rule);
    if (p.statement_in_error || rule == 23)
      dropExpressionEntries();
    if (rule == 39)
      ZAMKEINC(39);
    if (rule == 71)
      p.replace_mode = 0;
    if (rule == 35)
      ZAMKEIF(354);
    if (rule == 38 || rule == 54)
      ZAMKEIF(321);
    if (rule == 22 || rule == 26 || rule == 50 || rule == 57) {
      const int16_t top = entryKind(topEntry());
      if (top != SE_NAME && top != SE_ACTIVATE_RESCAN && top != SE_ACTIVATE_NO_RESCAN)
        popEntry();
      ZAMKESCN(rule);
    }
    if (m.number != 0 && r.scanner.token.code != TK_INVALID) {
      if (m.with_token)
        report(m.number, p.offending_text, p.offending_length);
      else
        report(m.number);
    }
    return;
  }
  if (ifRule(rule)) {
    ZAMKEIF(rule);
    return;
  }
  switch (rule) {
  case 251:
  case 269:
    if (!p.statement_in_error) {
      const OPEN_CODE_TOKEN &t = shiftedToken();
      pushNameEntry(SE_NAME,
                    std::string_view(t.text, static_cast<size_t>(std::clamp(t.length, 0, 100))));
    }
    break;
  case 511:
    p.replace_mode = 1;
    p.replace_minus = 0;
    break;
  case 518:
  case 528:
    p.replace_mode = 0;
    break;
  case 256:
    if (p.replace_mode) {
      p.replace_minus = shiftedToken().sign_variant == 1;
      break;
    }
    {
      const int32_t at = pushEntry(SE_SIGN, SO_SIZE);
      std::memcpy(entryAt(at) + SO_TEXT, shiftedToken().sign_variant == 1 ? "- " : "+ ", 2);
      break;
    }
  case 252:
  case 253:
  case 254:
  case 255:
  case 257:
  case 258:
  case 259:
    ZAMKDCL(rule);
    break;
  case 261:
  case 262:
  case 264:
  case 312:
  case 314:
  case 315:
  case 324:
  case 325:
  case 452:
  case 454:
  case 456:
  case 458:
  case 459:
  case 460:
    if (p.replace_mode) {
      if ((rule == 261 || rule == 262) && !p.statement_in_error)
        replaceWithConstant(rule);
      break;
    }
    if (!p.statement_in_error)
      ZAMKEEXP(rule);
    break;
  case 451:
    ZAMKEASG(rule);
    break;
  case 342:
  case 366:
    ZAMKEINC(rule);
    break;
  case 322:
  case 323:
  case 327:
  case 329:
  case 330:
  case 331:
  case 364:
  case 365:
    if (!p.statement_in_error)
      ZAMKEREL(rule);
    break;
  case 306:
  case 316:
  case 463:
  case 502:
    ZAMKESCN(rule);
    break;
  case 503:
  case 504:
  case 505:
  case 506: {
    const int32_t top = topEntry();
    if (entryKind(top) == SE_NAME)
      store<int16_t>(entryAt(top) + SE_KIND,
                     rule <= 504 ? SE_ACTIVATE_RESCAN : SE_ACTIVATE_NO_RESCAN);
    break;
  }
  case 288:
  case 301: // the end of a % statement
    dropLabels();
    p.statement_in_error = 0;
    break;
  case 290:
    ZAMKELBL(rule);
    break;
  case 318:
  case 319:
    ZAMKEGO(rule);
    break;
  case 374:
    openDoGroup();
    break;
  case 389:
  case 390:
  case 391:
  case 392:
    ZAMKEEND(rule);
    break;
  case 286:
  case 287: // after every statement its temporaries go
    ZAMKUTMP(0, nullptr);
    break;
  case 341: // a procedure definition follows
    ZAMKDEF(341);
    break;
  default:
    break;
  }
}
