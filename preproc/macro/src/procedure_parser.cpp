// ZAMKDPAR: the table-driven parser of a macro procedure's text with its error recovery (insert
// a missing symbol, drop a stray ")", or go back to a state that takes the error token), and
// ZAMKDTAB, the run's view of the procedure statement tables.
#include "macro_numbers.h"
#include "macro_parse_tables.h"
#include "macro_procedure_parser.h"
#include "macro_run.h"
#include "macro_storage.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace pp::macro {
namespace {

MACRO_RUN_STATE &run() { return *currentRun(); }
PROCEDURE_PARSER &prs() { return currentRun()->procedure_parser; }
PROCEDURE_TOKEN &tok() { return currentRun()->procedure_token; }

// What a token is, as against the tokenizer's modes.
void copyContent(PROCEDURE_TOKEN &to, const PROCEDURE_TOKEN &from) {
  // The modes (pending, raw_mode, redeliver and the like) and the string table are left out on
  // purpose: they follow the reading position, not the token, and must not go back when a token's
  // content does.
  to.code = from.code;
  to.subcode = from.subcode;
  to.sign_subcode = from.sign_subcode;
  to.index = from.index;
  to.length = from.length;
  to.message_length = from.message_length;
  std::memcpy(to.word, from.word, sizeof to.word);
  to.value = from.value;
  to.string_length = from.string_length;
  to.raw_length = from.raw_length;
}

std::string_view spellingOf(int16_t index) {
  const PROCEDURE_TOKEN_ENTRY &e = procedureToken(index);
  std::string_view s(e.spelling, sizeof e.spelling);
  // The table pads spellings with blanks. An entry of blanks alone gives npos + 1 = 0 and so an
  // empty view.
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

struct Lexer {
  void next(int16_t &code, int16_t &variant) {
    PROCEDURE_PARSER &p = prs();
    PROCEDURE_TOKEN &t = tok();
    // Saved before the token is overwritten, because Reducer shows this copy to an action that
    // runs after the lookahead was read.
    copyContent(p.previous, t);
    if (p.pushback_count > 0) {
      // Pushed-back tokens come off last in, first out, as 4-byte pairs of code and subcode. With
      // a count of 2 the pair at offset 4 is delivered first, then the one at offset 0. They go
      // ahead of anything the tokenizer would read.
      const uint8_t *e = ZAMKUTR(p.pushback_table, (--p.pushback_count) * 4);
      t.code = load<int16_t>(e);
      t.subcode = load<int16_t>(e + 2);
      // A pair carries no text, so the spelling is rebuilt from the token table. A code with no
      // entry there gets length 0 and a blank word.
      t.index = procedureTokenOfCode(t.code);
      const std::string_view s = t.index ? spellingOf(t.index) : std::string_view();
      t.length = t.message_length = static_cast<int32_t>(s.size());
      std::memset(t.word, ' ', sizeof t.word);
      std::memcpy(t.word, s.data(), s.size());
      // The block goes with its last pair. Table and room are zeroed together so that no later
      // push or the cleanup in ZAMKDPAR uses the freed block.
      if (p.pushback_count == 0) {
        ZAMKUFLB(p.pushback_table);
        p.pushback_table = 0;
        p.pushback_room = 0;
      }
    } else {
      ZAMKDTOK();
    }
    code = t.code;
    variant = t.subcode;
    // Counts tokens read since the last recovery. ZAMKDPAR sets 3, so a value still at 3 means
    // that nothing has been read since.
    if (p.recovery > 0)
      --p.recovery;
  }
};

// Dispatches an action; when the lookahead was read already, the action sees the token it
// reduces as the current one.
struct Reducer {
  // Points at the parser's own "a token must be read" flag, so its value is the one at the moment
  // of the reduction, not at construction.
  const bool *need;
  void operator()(int16_t action) const {
    PROCEDURE_PARSER &p = prs();
    PROCEDURE_TOKEN &t = tok();
    // A reduction is progress: the next syntax error counts as a new one, with its own message and
    // repair attempt.
    p.recovery = 0;
    p.lookahead_read = !*need;
    if (!p.lookahead_read) {
      ZAMKDSEM(action);
      return;
    }
    // Only the content is exchanged, and only for the length of the action. A mode the action
    // switches, such as raw_mode, therefore stays switched for the tokens that follow.
    PROCEDURE_TOKEN current = t;
    copyContent(t, p.previous);
    ZAMKDSEM(action);
    copyContent(t, current);
  }
};

// The offending token's code and text for the messages' inserts.
void keepOffending() {
  PROCEDURE_PARSER &p = prs();
  const PROCEDURE_TOKEN &t = tok();
  p.offending_code = t.code;
  p.offending_index = t.index;
  int32_t length = 0;
  char *out = p.offending_text;
  if (t.code == PK_NUMBER) {
    const std::string text = std::to_string(t.value);
    length = static_cast<int32_t>(text.size());
    std::memcpy(out, text.data(), text.size());
  } else if (t.code == PK_STRING || t.code == PK_RAW_TEXT) {
    length = std::min<int32_t>(t.string_length, 100);
    if (length > 0 && t.string_table != 0)
      std::memcpy(out, ZAMKUTR(t.string_table, 0), static_cast<size_t>(length));
  } else if (t.index != 0) {
    const std::string_view s = spellingOf(t.index);
    length = static_cast<int32_t>(s.size());
    std::memcpy(out, s.data(), s.size());
  } else {
    length = std::clamp(t.length, 0, 100);
    std::memcpy(out, t.word, static_cast<size_t>(length));
  }
  p.offending_length = length;
}

bool doHeadWord(const PROCEDURE_TOKEN &t) {
  if (t.code == PK_NUMBER || t.code == PK_STRING)
    return false;
  const std::string_view w(t.word, static_cast<size_t>(std::clamp(t.length, 0, 100)));
  for (const std::string_view k : {"WHILE", "UNTIL", "TO", "BY", "REPEAT", "LOOP", "FOREVER"})
    if (w == k)
      return true;
  return false;
}

bool insertable(int16_t code) {
  // These codes stand for a value or a failure and have no fixed spelling to supply, so none can
  // be made up.
  if (code == PK_IDENTIFIER || code == PK_NUMBER || code == PK_STRING || code == PK_ERROR)
    return false;
  const int16_t index = procedureTokenOfCode(code);
  if (index == 0)
    return false;
  const std::string_view s = spellingOf(index);
  // INCLUDE is supplied only in a DO head standing before one of the head's keywords; elsewhere
  // the error goes on to recovery.
  if (s == "INCLUDE")
    return prs().in_do_head && doHeadWord(tok());
  for (const std::string_view refused : {"IF", "=", ":", "%", "WHEN", "OTHER", "OTHERWISE"})
    if (s == refused)
      return false;
  return true;
}

// The message of an inserted symbol.
void reportInsertion(int16_t code) {
  PROCEDURE_PARSER &p = prs();
  const std::string_view s = spellingOf(procedureTokenOfCode(code));
  const auto length = static_cast<int32_t>(s.size());
  // A "(" supplied after action 424 or 425 is reported once and remembered. The ")" then supplied
  // to match it passes silently, so one repaired head gives one message.
  if (code == p.symbols.left && (p.last_action == 424 || p.last_action == 425)) {
    p.head_repaired = 1;
    if (!p.statement_in_error)
      report(9054, s.data(), length);
    return;
  }
  // Tested before statement_in_error, so that the flag is cleared even in a statement whose
  // messages are held back.
  if (code == p.symbols.right && p.head_repaired) {
    p.head_repaired = 0;
    return;
  }
  if (p.statement_in_error)
    return;
  if (code == p.symbols.semicolon && tok().raw_mode) {
    p.include_refused = 1;
    report(8707, s.data(), length);
  } else if (code == p.symbols.semicolon && (p.last_action == 433 || p.last_action == 434)) {
    // Reported at the IF.
    MACRO_RUN_STATE &r = run();
    // report is called with the run's position and statement number moved to the IF, so both must
    // be put back afterwards or later messages would point there too.
    const int32_t position = r.driver.current_position, statement = r.statement_number;
    r.driver.current_position = p.if_position;
    r.statement_number = p.if_statement;
    report(8627, s.data(), length);
    r.driver.current_position = position;
    r.statement_number = statement;
  } else {
    report(8351, s.data(), length);
  }
}

// A character the tokenizer read ahead goes back to the record, for open code to read.
void giveBackPending() {
  PROCEDURE_TOKEN &t = tok();
  MACRO_DRIVER_STATE &d = run().driver;
  // The cursor moves only if the character before it really is the pending one. With the cursor at
  // 20 and "(" pending, current[19] must be "(" for it to become 19. A pending character that came
  // from elsewhere is just forgotten.
  if (t.pending >= 0 && d.cursor > 0 && static_cast<uint8_t>(d.current[d.cursor - 1]) == t.pending)
    --d.cursor;
  t.pending = -1;
}

// The characters open code's lexer read after the procedure keyword go back to the record.
void takeOverLookahead() {
  OPEN_CODE_SCANNER &s = run().scanner;
  MACRO_DRIVER_STATE &d = run().driver;
  const int32_t n = s.pushback_count;
  // The characters must still stand right before the cursor. With n = 2 and the cursor at 10,
  // columns 8 and 9 are compared and the cursor returns to 8. If they differ, the first one is
  // handed to the tokenizer as its pending character instead.
  if (n > 0 && d.cursor >= n &&
      std::memcmp(d.current + d.cursor - n, s.pushback, static_cast<size_t>(n)) == 0) {
    d.cursor -= n;
  } else if (n > 0) {
    tok().pending = static_cast<uint8_t>(s.pushback[0]);
  }
  s.pushback_count = 0;
}

} // namespace

void pushProcedureToken(int16_t code, int16_t subcode) {
  PROCEDURE_PARSER &p = prs();
  pushTokenPair(p.pushback_table, p.pushback_count, p.pushback_room, code, subcode);
}

} // namespace pp::macro

using namespace pp::macro;

extern "C" {

void ZAMKDTAB() {
  PROCEDURE_PARSER &p = prs();
  p.tables = &PROCEDURE_TABLES;
  auto code = [](int cls, const char *spelling, int16_t *subcode = nullptr) -> int16_t {
    // A spelling missing from the table yields code 0 and leaves the subcode untouched.
    const int16_t index =
        lookupProcedureToken(cls, spelling, static_cast<int32_t>(std::strlen(spelling)));
    if (index == 0)
      return 0;
    if (subcode)
      *subcode = procedureToken(index).subcode;
    return procedureToken(index).code;
  };
  PROCEDURE_SYMBOLS &s = p.symbols;
  s.percent = code(17, "%", &s.percent_subcode);
  s.comma = code(17, ",");
  s.left = code(17, "(");
  s.right = code(17, ")");
  s.plus = code(17, "+");
  s.concat = code(18, "||");
  s.semicolon = code(17, ";", &s.semicolon_subcode);
  s.colon = code(17, ":");
  s.end = code(3, "END", &s.end_subcode);
  s.include = code(7, "INCLUDE");
}

void ZAMKDPAR() {
  MACRO_RUN_STATE &r = run();
  PROCEDURE_PARSER &p = prs();
  if (p.tables == nullptr)
    ZAMKDTAB();
  const ParseWalker walker(*p.tables);
  // The procedure keyword was read by open code: the tokenizer delivers it first.
  PROCEDURE_TOKEN &t = tok();
  t.pending = -1;
  takeOverLookahead();
  t.macro_first = 1;
  t.redeliver = t.raw_mode = t.raw_taken = t.line_mode = t.header_passed = t.keywords_off = 0;
  // A procedure that is not being compiled is still parsed, to find its end, but with messages
  // off. They are switched on again at the exit.
  p.passing_over = r.compiling_procedure ? 0 : 1;
  t.messages_off = p.passing_over;
  p.recovery = 0;
  p.stop = 0;
  p.end_supplied = 0;
  p.pushback_count = 0;
  p.statement_in_error = 0;
  p.labels_pending = 0;
  p.drop_labels = 0;
  p.if_seen = 0;
  p.include_refused = 0;
  p.head_repaired = 0;
  p.select_comparison = 0;
  p.in_do_head = 0;
  p.last_action = 0;
  // -1 means that no cut is requested; 0 would be a real stack offset.
  p.cut_to = -1;
  p.do_depth = p.select_depth = 0;
  p.statement_base = p.label_start = r.statement.stack_top;

  int32_t size = PARSE_STACK_STEP * PARSE_ENTRY_SIZE;
  p.stack_table = ZAMKUALB(&size, 0, KIND_STR);
  p.stack_room = size / PARSE_ENTRY_SIZE;
  TableParseStack stack{p.stack_table, p.stack_room};
  // Entries count from 1, and the bottom one is never given up by the recovery, whose search ends
  // at 2.
  stack.at(1) = {1, 0, 0};
  int16_t state = walker.startState();
  int32_t position = 1;
  bool need = true;
  int16_t code = 0, variant = 0;
  Lexer lexer;
  const int16_t error = p.tables->error_symbol;
  for (;;) {
    if (walker.step(state, position, stack, need, code, variant, lexer, Reducer{&need}, false,
                    &p.stop) == StepResult::complete ||
        p.stop)
      break;
    // A syntax error.
    if (code == PK_END_OF_INPUT) {
      report(9301);
      break;
    }
    const bool first = p.recovery == 0;
    if (first && code != error) {
      keepOffending();
      int16_t only = 0, target = 0;
      const int found = walker.insertions(state, position, stack, code, variant, lexer,
                                          Reducer{&need}, PK_END_OF_INPUT, only, target, 2);
      // A repair is made only when exactly one symbol fits. The new entry keeps the state before
      // the symbol, target becomes current, and need = false makes the offending token be tried
      // again behind it.
      if (found == 1 && insertable(only)) {
        ++position;
        stack.reserve(position);
        stack.at(position) = {state, 0, only};
        state = target;
        need = false;
        reportInsertion(only);
        continue;
      }
      // A stray ")" is dropped when the next token then parses.
      if (code == p.symbols.right) {
        lexer.next(code, variant);
        bool no_read = false;
        // A trial run with the token after the ")". If it fits, parsing goes on with that token
        // and the ")" is gone; if not, recovery starts with it already read.
        const bool parses = walker.step(state, position, stack, no_read, code, variant, lexer,
                                        Reducer{&need}, true) == StepResult::shiftable;
        need = false;
        if (parses) {
          if (!p.statement_in_error)
            report(8315);
          continue;
        }
      } else {
        need = true;
      }
    } else if (first) {
      // The tokenizer reported the token already; it is the error token the recovery below
      // takes as read, so the next token is read after it.
      keepOffending();
      need = true;
    } else if (p.recovery >= 3) {
      // Recovery has just happened and this token does not fit either: it is dropped and the next
      // one read, until one is accepted.
      need = true;
      continue;
    }
    if (p.recovery < 3) {
      // Back to a state that takes the error token, as if it had been read.
      p.recovery = 3;
      int32_t at = position + 1;
      // Entries are searched from the top down, and those above the one found are abandoned. With
      // position 9 and a match at 6, parsing resumes at 6 in the state the error token leads to.
      for (; at >= 2; --at) {
        const int16_t s = stack.at(at).state;
        if (s >= 1 && s < p.tables->first_goto) {
          const int16_t to = walker.actionFor(s, error);
          if (to != 0) {
            stack.at(at) = {s, 0, error};
            state = static_cast<int16_t>(to < 0 ? -to : to);
            position = at;
            break;
          }
        }
      }
      // No state takes the error token, so the run ends. The stack block is released first because
      // the cleanup below the loop belongs to the normal exit.
      if (at < 2) {
        ZAMKUFLB(p.stack_table);
        p.stack_table = 0;
        terminate(9393);
      }
    }
  }
  ZAMKUFLB(p.stack_table);
  p.stack_table = 0;
  if (p.pushback_table != 0) {
    ZAMKUFLB(p.pushback_table);
    p.pushback_table = 0;
    p.pushback_count = 0;
  }
  if (t.string_table != 0) {
    ZAMKUFLB(t.string_table);
    t.string_table = 0;
    t.string_room = 0;
  }
  // Comes after the last token is read, so that open code starts at the first character the
  // procedure did not use.
  giveBackPending();
  t.messages_off = 0;
  // Open code goes on with the text after the procedure's %END.
  r.scanner.in_statement = 0;
}

} // extern "C"
