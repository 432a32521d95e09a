// ZAMKDSEM: what each reduction of a macro procedure's grammar does. The error productions issue
// their messages; every other action goes to the statement compiler that owns it, and the
// semantic stack is cut back at statement boundaries.
#include "macro_driver.h"
#include "macro_procedure_parser.h"
#include "macro_procedures.h"
#include "macro_run.h"
#include "macro_statement.h"
#include "macro_storage.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace pp::macro {

namespace {

// Receives the number of a grammar reduction and routes it: below 251 to errorProduction,
// otherwise to dispatch. Both work on the semantic stack but do not shorten it directly at a
// statement's end; they leave requests in cut_to and drop_labels, which ZAMKDSEM carries out after
// they return. statement_in_error makes later reductions of a faulty statement skip work that
// needs its operands, until a statement boundary clears it. last_action tells a reduction what
// came just before it. While a definition is passed over, just the stop flag and the tokenizer's
// modes are kept up.
MACRO_RUN_STATE &run() { return *currentRun(); }
PROCEDURE_PARSER &prs() { return currentRun()->procedure_parser; }
STMT_COMPILER_STATE &stm() { return currentRun()->statement; }

std::string_view offending() {
  const PROCEDURE_PARSER &p = prs();
  return {p.offending_text, static_cast<size_t>(std::clamp(p.offending_length, 0, 100))};
}

// The statement words a message about an offending word tests it against.
bool reservedWord(std::string_view w) {
  static constexpr std::string_view words[] = {
      "DO",      "GO",      "IF",      "ACT",      "ANS",       "DCL",       "END",
      "ELSE",    "GOTO",    "NOTE",    "SCAN",     "THEN",      "WHEN",      "DEACT",
      "LEAVE",   "OTHER",   "ANSWER",  "NOSCAN",   "RESCAN",    "RETURN",    "SELECT",
      "DECLARE", "INCLUDE", "ITERATE", "ACTIVATE", "OTHERWISE", "DEACTIVATE"};
  return std::find(std::begin(words), std::end(words), w) != std::end(words);
}

// A word counts as reserved here when the token was not read as an identifier, number or string;
// an identifier that happens to be spelled END does not.
bool offendingReserved() {
  const int16_t c = prs().offending_code;
  return c != PK_IDENTIFIER && c != PK_NUMBER && c != PK_STRING && reservedWord(offending());
}

bool offendingWordToken() {
  const int16_t c = prs().offending_code;
  return c == PK_IDENTIFIER || c == PK_NUMBER || c == PK_STRING;
}

void say(int32_t number) { report(number); }
void sayOffending(int32_t number) {
  const std::string_view t = offending();
  report(number, t.data(), static_cast<int32_t>(t.size()));
}

void cutTo(int32_t position) {
  // Entries are popped whole, from the top, and an empty stack ends the loop.
  STMT_COMPILER_STATE &s = stm();
  while (s.stack_top > position && topEntry() >= 0)
    popEntry();
}

// Where the statement begins when its first N entries are on the stack already.
int32_t belowTop(int n = 1) {
  // With entries at 40 and 60 and the top at 60, n = 1 gives 40 + 20 = 60 and n = 2 gives 40. If
  // there are fewer than n entries the lowest one is taken, and an empty stack gives stack_top.
  int32_t at = topEntry();
  for (int k = 1; k < n && at >= 0; ++k) {
    const int16_t down = load<int16_t>(entryAt(at) + SE_BELOW);
    if (down <= 0)
      break;
    at -= down;
  }
  return at < 0 ? stm().stack_top : at;
}

// The statement's labels, when any are pending, are defined now.
void labels(int16_t action) {
  PROCEDURE_PARSER &p = prs();
  if (!p.labels_pending)
    return;
  // The label entries must still be on the stack for this call. They are only marked here;
  // ZAMKDSEM removes them when the action is done.
  ZAMKDLBL(action);
  p.drop_labels = 1;
}

void requestCut() {
  PROCEDURE_PARSER &p = prs();
  // Pending labels lie below the statement's own entries, so the cut has to begin at them.
  // labels_pending stays set after labels(), which lets one action both define the labels and cut.
  p.cut_to = p.labels_pending ? p.label_start : p.statement_base;
}

void setBase(int32_t at) {
  PROCEDURE_PARSER &p = prs();
  // With labels from 100 to 130 and a statement starting at 130, the base becomes 100. That is
  // also where the statement lies once the labels have been taken out.
  p.statement_base = p.labels_pending ? std::min(at, p.label_start) : at;
}

// The tokens that make the parser read END; for every open group and then %END;.
void supplyMissingEnds(int16_t action) {
  PROCEDURE_PARSER &p = prs();
  // The ends are supplied once; action 285 clears the flag when the procedure is finished.
  if (p.end_supplied)
    return;
  p.end_supplied = 1;
  // For 63 and 64 one open SELECT leaves the count and gets no END of its own; ZAMKDSEL receives
  // the action below.
  if ((action == 63 || action == 64) && p.select_depth > 0)
    --p.select_depth;
  const PROCEDURE_SYMBOLS &s = p.symbols;
  // Tokens pushed last are read first, so the final %END; goes in before the groups and each
  // sequence is pushed backwards. With one DO and one SELECT open the parser reads END; END;
  // %END;.
  pushProcedureToken(s.semicolon, s.semicolon_subcode);
  pushProcedureToken(s.end, s.end_subcode);
  pushProcedureToken(s.percent, s.percent_subcode);
  for (int k = p.do_depth + p.select_depth; k > 0; --k) {
    pushProcedureToken(s.semicolon, s.semicolon_subcode);
    pushProcedureToken(s.end, s.end_subcode);
  }
  say(8643);
  if (action == 63 || action == 64)
    ZAMKDSEL(action);
}

// The message of a DO head in error (43).
void doHeadError() {
  const std::string_view w = offending();
  // The previous reduction tells what the head already holds: 386 and 387 follow a TO or BY value,
  // 359 a REPEAT value. REPEAT after the former, or TO or BY after the latter, is a conflict and
  // gets 8746; this is tested before the general message 8745 for the same words.
  const int16_t last = prs().last_action;
  if (w == "LOOP" || w == "FOREVER" || last == 494 || last == 495)
    say(8743);
  else if ((w == "REPEAT" && (last == 386 || last == 387)) ||
           ((w == "TO" || w == "BY") && last == 359))
    say(8746);
  else if (w == "WHILE" || w == "UNTIL" || w == "TO" || w == "BY" || w == "REPEAT")
    sayOffending(8745);
  else
    say(8679);
}

// An error production: its message and follow-up.
void errorProduction(int16_t action) {
  PROCEDURE_PARSER &p = prs();
  const bool quiet = p.offending_code == PK_ERROR; // the tokenizer reported it already
  const bool first = !p.statement_in_error;
  // A quiet error loses its message but keeps its follow-up, since the stack and the parser state
  // must be put right either way. Cases that call report directly, such as 20 and 57, are not
  // silenced by this.
  auto issue = [&](int32_t number, bool with_text = false) {
    if (quiet)
      return;
    if (with_text)
      sayOffending(number);
    else
      say(number);
  };
  switch (action) {
  case 20: {
    // This message names the token before the offending one.
    const PROCEDURE_TOKEN &w = p.previous;
    report(8305, w.word, std::clamp(w.length, 0, 100));
    break;
  }
  case 21: {
    const std::string_view t = offending();
    if (t == "END")
      issue(8686);
    else if (t == "THEN" || t == "ELSE" || t == "WHEN" || t == "OTHER" || t == "OTHERWISE")
      issue(9050, true);
    else
      issue(8621, true);
    labels(action);
    break;
  }
  case 22:
  case 26:
  case 50:
  case 68:
    if (offendingReserved())
      issue(8706, true);
    else
      issue(8709);
    ZAMKDSCN(action);
    requestCut();
    break;
  case 23:
    issue(8715);
    requestCut();
    break;
  case 24:
  case 36:
  case 37:
  case 41:
    // A statement already in error gets no second message here, but the cut is still requested.
    if (first) {
      if (offendingReserved())
        issue(8645, true);
      else
        issue(action == 24 ? 8630 : action == 41 ? 8657 : 8680);
    }
    requestCut();
    break;
  case 25:
    if (first)
      issue(offendingWordToken() ? 8629 : 8632);
    requestCut();
    break;
  case 27:
    issue(8714, true);
    break;
  case 28: {
    // The declared name is the nearest name entry.
    int32_t at = topEntry();
    // The walk ends with -1 at the bottom of the stack; the message then goes out without a name.
    while (at >= 0 && entryKind(at) != SE_NAME) {
      const int16_t down = load<int16_t>(entryAt(at) + SE_BELOW);
      at = down > 0 ? at - down : -1;
    }
    if (quiet)
      break;
    if (at >= 0) {
      const std::string name = entryName(at);
      report(8701, name.data(), static_cast<int32_t>(name.size()));
    } else {
      say(8701);
    }
    break;
  }
  case 29:
    issue(8641);
    ZAMKDCL(259);
    break;
  case 30:
    issue(8704, true);
    requestCut();
    break;
  case 31:
    issue(8637);
    p.if_seen = 0;
    requestCut();
    break;
  case 32:
  case 46:
    issue(8605);
    p.statement_in_error = 1;
    // The parser goes on as if the normal reduction had taken place: after 392, actions 480 to 482
    // treat the END as a named one. ZAMKDSEM leaves last_action alone for these numbers.
    p.last_action = action == 32 ? 390 : 392;
    return;
  case 33:
    issue(8605);
    ZAMKDGO(33);
    requestCut();
    break;
  case 34:
    issue(8602);
    requestCut();
    break;
  case 38:
    issue(8702);
    break;
  case 39:
    issue(8733);
    run().procedure_token.raw_mode = 0;
    break;
  case 40:
    issue(8713, true);
    requestCut();
    // Clearing the flag and returning skips the assignment at the end, so what follows is compiled
    // normally. Cases 55 and 77 do the same.
    p.statement_in_error = 0;
    return;
  case 42:
  case 63:
  case 64:
    supplyMissingEnds(action);
    break;
  case 43:
    if (first)
      doHeadError();
    p.in_do_head = 0;
    ZAMKDDO(43);
    break;
  case 44:
    issue(8309);
    break;
  case 45:
    issue(8633);
    p.statement_in_error = 1;
    // The END is still processed as a plain one, so the group it closes does not stay open.
    ZAMKDEND(480);
    p.last_action = action;
    return;
  case 47:
  case 48:
    issue(8605);
    // The named form is compiled only if a name entry is on top for it to work on.
    if (entryKind(topEntry()) == SE_NAME)
      action == 47 ? ZAMKDLVE(396) : ZAMKDITR(398);
    requestCut();
    break;
  case 49:
    issue(8625);
    requestCut();
    break;
  case 51:
    issue(8712, true);
    ZAMKDCL(254);
    break;
  case 52:
    issue(8723);
    break;
  case 53:
    issue(8709);
    requestCut();
    break;
  case 55:
    issue(8749, true);
    p.statement_in_error = 0;
    return;
  case 57:
    report(9051, "WHEN", 4);
    ZAMKDSEL(action);
    break;
  case 58:
    issue(9057);
    ZAMKDSEL(action);
    break;
  case 59:
    issue(9053);
    ZAMKDSEL(action);
    break;
  case 60:
  case 62:
    issue(9056);
    ZAMKDSEL(action);
    break;
  case 61:
    // Returns without marking the statement as in error, so its remaining parts are still
    // compiled.
    ZAMKDSEL(422);
    return;
  case 65:
    issue(9052);
    // The item of action 365 is still produced despite the error.
    ZAMKDREL(365);
    break;
  case 66:
    report(9051, "END", 3);
    ZAMKDSEL(action);
    break;
  case 67:
    report(9051, "OTHERWISE", 9);
    ZAMKDSEL(action);
    break;
  case 70:
  case 71:
  case 72:
  case 73:
  case 74:
    ZAMKDEF(action);
    break;
  case 75:
    issue(8660);
    ZAMKDEF(484);
    break;
  case 76:
    issue(8661, true);
    break;
  case 77:
    issue(8616);
    requestCut();
    p.statement_in_error = 0;
    return;
  default:
    break;
  }
  // From here on dispatch skips the actions guarded by ok, until 288 or 289 begins the next
  // statement or 467 or 468 ends a note.
  p.statement_in_error = 1;
}

// The reductions that matter while a definition is passed over in skipped open code.
void passOver(int16_t action) {
  // Nothing is compiled or reported here. The modes must still follow the text, because they
  // govern how the next tokens are read.
  PROCEDURE_TOKEN &t = run().procedure_token;
  switch (action) {
  case 285:
    prs().stop = 1;
    break;
  case 473:
  case 474:
    t.line_mode = 1;
    t.header_passed = 0;
    break;
  case 472:
    t.line_mode = 0;
    break;
  case 366:
  case 39:
    t.raw_mode = 0;
    break;
  default:
    break;
  }
}

void pushName(int16_t kind) {
  const PROCEDURE_TOKEN &t = run().procedure_token;
  pushNameEntry(kind, std::string_view(t.word, static_cast<size_t>(std::clamp(t.length, 0, 100))));
}

// Retypes the name entry on top (an ACTIVATE item).
void retypeTop(int16_t kind) {
  if (const int32_t top = topEntry(); top >= 0)
    store<int16_t>(entryAt(top) + SE_KIND, kind);
}

bool oneOf(int16_t action, std::initializer_list<int16_t> list) {
  return std::find(list.begin(), list.end(), action) != list.end();
}

void dispatch(int16_t action) {
  PROCEDURE_PARSER &p = prs();
  // Taken before a handler runs; it guards actions whose operands a faulty statement may not have
  // pushed.
  const bool ok = !p.statement_in_error;
  if (oneOf(action, {251, 269, 429, 430})) {
    if (ok)
      pushName(SE_NAME);
  } else if (action == 256) {
    if (ok) {
      const int32_t at = pushEntry(SE_SIGN, SO_SIZE);
      std::memcpy(entryAt(at) + SO_TEXT, run().procedure_token.sign_subcode == 1 ? "- " : "+ ", 2);
    }
  } else if (oneOf(action, {252, 253, 254, 255, 257, 258})) {
    // A declaration in error pushed no names: its parts are not declared.
    if (ok)
      ZAMKDCL(action);
  } else if (action == 259) {
    if (ok)
      ZAMKDCL(action);
    // The cut is requested for a faulty declaration too, so its leftovers do not stay on the
    // stack.
    requestCut();
  } else if (action == 260 || action == 342) {
    if (action == 342)
      run().procedure_token.raw_taken = 0; // the raw text of this INCLUDE comes next
    setBase(stm().stack_top);
    labels(action);
  } else if (action == 261 || action == 493) {
    if (action == 261)
      labels(action);
    if (ok)
      ZAMKDASG(action);
    requestCut();
  } else if (oneOf(action, {262, 264, 266, 312, 314, 315, 324, 325, 444, 450, 452, 454, 456, 458,
                            460, 461})) {
    if (ok)
      ZAMKDEXP(action);
  } else if (oneOf(action,
                   {279, 280, 281, 435, 436, 437, 438, 440, 441, 443, 483, 484, 485, 486, 487})) {
    // ZAMKDEF runs first, so for 435 the base lies above whatever it leaves on the stack.
    ZAMKDEF(action);
    if (action == 435)
      p.statement_base = stm().stack_top;
  } else if (action == 285) {
    p.stop = 1;
    p.end_supplied = 0;
    p.select_depth = p.do_depth = 0;
  } else if (action == 288 || action == 289) {
    // The next statement begins above what the enclosing groups keep.
    p.statement_in_error = 0;
    p.statement_base = stm().stack_top;
  } else if (action == 290) {
    // Only the first of several labels sets label_start, so the whole run is later removed
    // together.
    if (!p.labels_pending) {
      p.label_start = stm().stack_top;
      // The label's own name entry is below the top: the labels begin there.
      if (entryKind(topEntry()) == SE_NAME)
        p.label_start = topEntry();
      p.labels_pending = 1;
    }
    ZAMKDLBL(action);
  } else if (action == 303) {
    labels(action);
  } else if (oneOf(action, {306, 316, 463, 502})) {
    ZAMKDSCN(action);
    requestCut();
  } else if (action == 307) {
    setBase(belowTop());
    labels(action);
  } else if (action == 318 || action == 319) {
    // The statement already has one entry on the stack, so its base is at that entry and not at
    // stack_top.
    setBase(belowTop());
    labels(action);
    ZAMKDGO(action);
    requestCut();
  } else if (oneOf(action, {320, 432, 433, 434})) {
    ZAMKDIF(action);
    // The unit's statement begins above the IF entry.
    if (action == 433 || action == 434)
      p.statement_base = stm().stack_top;
  } else if (oneOf(action, {322, 323, 327, 328, 329, 330, 331, 364, 365, 419, 420, 427})) {
    if (ok)
      ZAMKDREL(action);
  } else if (action == 337 || action == 338 || oneOf(action, {472, 473, 474})) {
    ZAMKDANS(action);
  } else if (oneOf(action, {339, 344, 475, 476})) {
    if (ok) {
      setBase(belowTop());
      ZAMKDANS(action);
      requestCut();
    }
  } else if (action == 346) {
    if (ok) {
      // Two entries belong to this statement by now, so the base is at the second from the top.
      setBase(belowTop(2));
      ZAMKDANS(action);
      requestCut();
    }
  } else if (action == 477) {
    if (ok) {
      setBase(stm().stack_top);
      ZAMKDANS(action);
      requestCut();
    }
  } else if (oneOf(action, {348, 349, 350, 351, 358, 359, 360, 361, 362, 363, 374, 382,
                            383, 384, 385, 386, 387, 488, 489, 490, 491, 492, 494})) {
    // The flag covers the time from the start of a DO head to its end at 350 or 351; error 43
    // clears it as well.
    if (action == 374)
      p.in_do_head = 1;
    if (action == 350 || action == 351)
      p.in_do_head = 0;
    ZAMKDDO(action);
  } else if (action == 366) {
    run().procedure_token.raw_mode = 0;
    // A refusal holds for one INCLUDE: it suppresses this call and is then reset.
    if (!p.include_refused)
      ZAMKDINC(action);
    p.include_refused = 0;
  } else if (action == 373) {
    setBase(stm().stack_top);
    labels(action);
    p.if_seen = 1;
    p.if_position = run().driver.current_position;
    p.if_statement = run().statement_number;
  } else if (action == 393 || action == 469) {
    setBase(stm().stack_top);
    labels(action);
  } else if (action == 395 || action == 396) {
    // 395 has no operand and starts at stack_top. 396 has one entry, which the base must include
    // so that the cut removes it.
    setBase(action == 395 ? stm().stack_top : belowTop());
    labels(action);
    ZAMKDLVE(action);
    if (action == 396)
      requestCut();
  } else if (action == 397 || action == 398) {
    setBase(action == 397 ? stm().stack_top : belowTop());
    labels(action);
    ZAMKDITR(action);
    if (action == 398)
      requestCut();
  } else if (oneOf(action, {400, 401, 402})) {
    if (ok)
      ZAMKDRET(action);
    if (action != 400)
      requestCut();
  } else if (oneOf(action,
                   {405, 406, 409, 410, 411, 412, 415, 416, 417, 418, 422, 423, 424, 425, 426})) {
    ZAMKDSEL(action);
  } else if (action == 467 || action == 468) {
    if (ok) {
      ZAMKNOTE(action, 1);
      requestCut();
    } else {
      // A faulty note is not issued, and the error ends with it.
      p.statement_in_error = 0;
    }
  } else if (action == 471 || action == 500) {
    setBase(stm().stack_top);
    labels(action);
    ZAMKDANS(action);
  } else if (oneOf(action, {480, 481, 482})) {
    // last_action still holds the preceding reduction, because ZAMKDSEM updates it after dispatch
    // returns. After 391 or 392 one entry for the name belongs to the END and has to be cut with
    // it.
    const bool named = p.last_action == 391 || p.last_action == 392;
    setBase(named ? belowTop() : stm().stack_top);
    labels(action);
    ZAMKDEND(action);
    if (named)
      requestCut();
  } else if (action == 503 || action == 505) {
    setBase(belowTop());
    labels(action);
    retypeTop(action == 503 ? SE_ACTIVATE_RESCAN : SE_ACTIVATE_NO_RESCAN);
  } else if (action == 504 || action == 506) {
    // The action number itself, 504 or 506, becomes the kind of the entry.
    retypeTop(action);
  }
}

} // namespace
} // namespace pp::macro

using namespace pp::macro;

extern "C" void ZAMKDSEM(int16_t action) {
  MACRO_RUN_STATE &r = run();
  PROCEDURE_PARSER &p = prs();
  if (p.passing_over) {
    passOver(action);
    return;
  }
  if (r.driver.debugma) {
    char field[20];
    decimalField(action, field, 20);
    printText(1, std::string_view(field, sizeof field));
  }
  // Items take the statement's place in the source.
  r.source_reference = r.driver.current_position;
  r.source_line_reference = r.statement_number;
  // Requests are cleared before the action, so a cut or label removal comes from this reduction
  // alone. Position 0 is a valid cut, hence -1 for none.
  p.cut_to = -1;
  p.drop_labels = 0;
  if (action < 251)
    errorProduction(action);
  else
    dispatch(action);
  // These three error productions set last_action themselves.
  if (action != 32 && action != 46 && action != 45)
    p.last_action = action;
  STMT_COMPILER_STATE &s = stm();
  // The cut comes before the removal of labels. If both were requested, the labels are already
  // gone, the scan below ends at once and zero bytes are removed.
  if (p.cut_to >= 0) {
    cutTo(p.labels_pending ? std::min(p.cut_to, p.label_start) : p.cut_to);
    p.cut_to = -1;
    p.labels_pending = 0;
    // Makes the list of pending labels empty for the next statement.
    s.labels_end = s.labels_first;
  }
  if (p.drop_labels) {
    // The defined labels leave the stack; the statement's own entries above them stay.
    p.drop_labels = 0;
    p.labels_pending = 0;
    s.labels_end = s.labels_first;
    int32_t end = p.label_start;
    // Label entries lie next to each other from label_start upwards; the first entry of another
    // kind ends the run.
    while (end < s.stack_top && entryKind(end) == SE_LABEL)
      end += load<int16_t>(entryAt(end) + SE_LENGTH);
    const int32_t removed = removeEntries(p.label_start, end);
    // A base above the labels moves down with the entries: with labels from 100 to 130, a base of
    // 150 becomes 120. A base at label_start needs no change.
    if (p.statement_base >= end)
      p.statement_base -= removed;
  }
}
