// ZAMKEPAR: the table-driven open-code parser with its error recovery (insert a missing symbol,
// delete a stray parenthesis, or skip to a state that takes the error symbol).
#include "macro_numbers.h"
#include "macro_parse_tables.h"
#include "macro_run.h"
#include "macro_scanner.h"
#include "macro_storage.h"

#include <algorithm>
#include <cstring>

namespace pp::macro {

// Parses open code by stepping a table walker over tokens, with a state stack kept in a logical
// table that grows on demand. ZAMKEPAR owns the loop: the walker gets tokens through
// nextParserToken and at a reduction calls Reducer, which notes whether the look-ahead has been
// read and then runs ZAMKESEM, so that shiftedToken can pick the right token for the semantic
// code. Tokens come from the label-search feed first, then the pushback table, then the scanner.
// When a step fails, the loop repairs the input or unwinds the stack and goes on. Parser, scanner
// and driver state is shared through currentRun().
ParseEntry &TableParseStack::at(int32_t position) {
  return *reinterpret_cast<ParseEntry *>(ZAMKUTR(table, (position - 1) * PARSE_ENTRY_SIZE));
}
void TableParseStack::reserve(int32_t position) {
  while (position > room) {
    int32_t more = PARSE_STACK_STEP * PARSE_ENTRY_SIZE;
    ZAMKUEXT(table, &more);
    room += more / PARSE_ENTRY_SIZE;
  }
}

namespace {

MACRO_RUN_STATE &run() { return *currentRun(); }
OPEN_CODE_PARSER &prs() { return currentRun()->parser; }
OPEN_CODE_SCANNER &scn() { return currentRun()->scanner; }

struct Lexer {
  void next(int16_t &code, int16_t &variant) { nextParserToken(code, variant); }
};

// Tells the statement code whether the token of the reduced rule is the current one or the one
// before the look-ahead.
struct Reducer {
  // A pointer, not a copy: the flag changes while the parse runs, and each reduction must see its
  // value at that moment.
  const bool *need;
  void operator()(int16_t rule) const {
    prs().lookahead_read = !*need;
    ZAMKESEM(rule);
  }
};

// The offending token's code and text for the error productions' messages.
void prepareInsert(int16_t code) {
  OPEN_CODE_PARSER &p = prs();
  const OPEN_CODE_TOKEN &t = scn().token;
  p.offending_code = code;
  int32_t length = 0;
  char *out = p.offending_text;
  if (code == TK_STRING) {
    length = std::min<int32_t>(t.string_length, TOKEN_TEXT_WIDTH);
    // An empty string copies nothing, so its text pointer is not touched.
    if (length > 0)
      std::memcpy(out, t.string_text, static_cast<size_t>(length));
  } else if (code == TK_NUMBER) {
    MACRO_RUN_STATE &r = run();
    char field[24];
    r.cv_value = t.value;
    r.cv_field = field;
    r.cv_width = 11;
    ZAMKCVD();
    int32_t from = 0;
    // The number comes back with leading blanks: nine blanks and 42 in a width of 11 stop the scan
    // at 9 and leave the length 2.
    while (from < r.cv_width && field[from] == ' ')
      ++from;
    length = r.cv_width - from;
    std::memcpy(out, field + from, static_cast<size_t>(length));
  } else if (code == TK_PERCENT_ELSE) {
    length = 6;
    std::memcpy(out, "% ELSE", 6);
  } else if (code == TK_IDENTIFIER || code == TK_INVALID || t.row == 0) {
    length = std::min<int32_t>(t.length, TOKEN_TEXT_WIDTH);
    std::memcpy(out, t.text, static_cast<size_t>(length));
  } else {
    const char *name = symbolName(t.row);
    length = static_cast<int32_t>(std::strlen(name));
    std::memcpy(out, name, static_cast<size_t>(length));
  }
  p.offending_length = length;
}

bool insertable(int16_t code) {
  // These symbols have no fixed spelling to supply. A refusal here sends ZAMKEPAR on to deletion
  // or unwinding.
  if (code == TK_END_OF_INPUT || code == TK_IDENTIFIER || code == TK_NUMBER || code == TK_STRING ||
      code == TK_INVALID)
    return false;
  const char *name = symbolNameOfCode(code);
  return std::strcmp(name, "IF") != 0 && std::strcmp(name, "=") != 0 && std::strcmp(name, ":") != 0;
}

} // namespace

// With the look-ahead read, scanner.token is already the next token and the shifted one is in
// previous. The result refers to scanner storage that the next read overwrites, so copy it to keep
// it longer.
const OPEN_CODE_TOKEN &shiftedToken() {
  const MACRO_RUN_STATE &r = run();
  return r.parser.lookahead_read ? r.scanner.previous : r.scanner.token;
}

namespace {

bool isSearchedLabel(const OPEN_CODE_TOKEN &t) {
  const OPEN_CODE_PARSER &p = prs();
  return t.code == TK_IDENTIFIER && t.length == p.searched_length &&
         std::memcmp(t.text, p.searched_label, static_cast<size_t>(t.length)) == 0;
}

// During a label search, "%" label ":" inside a statement: the statement is ended with ";" and
// the label fed again as the prefix of the next one. Otherwise the tokens read ahead come next.
void watchForLabel(OPEN_CODE_TOKEN &t) {
  OPEN_CODE_PARSER &p = prs();
  const OPEN_CODE_SCANNER &s = scn();
  p.feed_count = p.feed_next = 0;
  // The parameter is the scanner's own token, which ZAMKELEX overwrites, so it must be saved
  // before each further read.
  p.feed[p.feed_count++] = t;
  ZAMKELEX(0);
  if (isSearchedLabel(t)) {
    p.feed[p.feed_count++] = t;
    ZAMKELEX(0);
    if (t.code == s.colon_code) {
      // For "x % L :" the parser now gets ";" at once and then "%", "L" and ":" from the feed.
      p.feed[p.feed_count++] = t;
      OPEN_CODE_TOKEN end = t;
      end.code = s.semicolon_code;
      end.variant = 0;
      end.length = 1;
      end.text[0] = ';';
      t = end;
      return;
    }
  }
  // No label: the tokens come in the order read, this one last.
  p.feed[p.feed_count++] = t;
  t = p.feed[p.feed_next++];
}

} // namespace

void nextParserToken(int16_t &code, int16_t &variant) {
  OPEN_CODE_PARSER &p = prs();
  OPEN_CODE_TOKEN &t = scn().token;
  // Must come before any branch changes the token, since shiftedToken relies on it.
  scn().previous = t;
  if (p.feed_next < p.feed_count) {
    t = p.feed[p.feed_next++];
    if (p.feed_next == p.feed_count)
      p.feed_count = p.feed_next = 0;
  } else if (p.pushback_count > 0) {
    // The last pair pushed comes out first, so callers push in reverse order. Just code and
    // variant are restored; the other token fields keep their earlier contents.
    const uint8_t *e = ZAMKUTR(p.pushback_table, (--p.pushback_count) * 4);
    std::memcpy(&t.code, e, 2);
    std::memcpy(&t.variant, e + 2, 2);
    if (p.pushback_count == 0) {
      // Zeroing the fields makes the next push allocate a new table instead of using the released
      // one.
      const int16_t table = p.pushback_table;
      p.pushback_table = 0;
      p.pushback_room = 0;
      ZAMKUFLB(table);
    }
  } else {
    ZAMKELEX(0);
    const OPEN_CODE_SCANNER &s = scn();
    if (run().driver.label_search && t.code == s.percent_code && p.last_code != 0 &&
        p.last_code != s.semicolon_code)
      watchForLabel(t);
  }
  code = t.code;
  variant = t.variant;
  p.last_code = code;
  // Three tokens delivered after an error bring this back to 0, and from then on a new error is
  // reported and repaired afresh.
  if (p.recovery > 0)
    --p.recovery;
}

void pushTokenPair(int16_t &table, int32_t &count, int32_t &room, int16_t code, int16_t variant) {
  if (table == 0) {
    int32_t size = 64;
    table = ZAMKUALB(&size, 0, KIND_OTHER);
    room = size / 4;
  } else if (count >= room) {
    int32_t more = 64;
    ZAMKUEXT(table, &more);
    room += more / 4;
  }
  // The address is taken after any growth, for the slot just past the last pair.
  uint8_t *e = ZAMKUTR(table, count * 4);
  std::memcpy(e, &code, 2);
  std::memcpy(e + 2, &variant, 2);
  ++count;
}

void pushParserToken(int16_t code, int16_t variant) {
  OPEN_CODE_PARSER &p = prs();
  pushTokenPair(p.pushback_table, p.pushback_count, p.pushback_room, code, variant);
}

} // namespace pp::macro

using namespace pp::macro;

extern "C" void ZAMKEPAR(int16_t start_state) {
  OPEN_CODE_PARSER &p = prs();
  const ParseWalker walker(*scn().parse_tables);
  int32_t room = 0;
  int32_t size = PARSE_STACK_STEP * PARSE_ENTRY_SIZE;
  const int16_t table = ZAMKUALB(&size, 0, KIND_STR);
  room = size / PARSE_ENTRY_SIZE;
  TableParseStack stack{table, room};
  // Entry 1 is the floor of the stack; the unwinding below stops at entry 2.
  stack.at(1) = {1, 0, 0};
  int16_t state = start_state == 1 ? walker.startState() : start_state;
  int32_t position = 1;
  bool need = true;
  int16_t code = 0, variant = 0;
  Lexer lexer;
  p.recovery = 0;
  // The first record of the run.
  if (start_state == 1 && run().driver.end == 0 && !run().driver.end_of_input) {
    ZAMKREAD();
    ZAMKRDPT();
  }
  for (;;) {
    if (walker.step(state, position, stack, need, code, variant, lexer, Reducer{&need}) ==
        StepResult::complete)
      break;
    // A syntax error.
    if (code == TK_END_OF_INPUT) {
      report(p.search_dos > 0 ? 9303 : 9301);
      break;
    }
    const bool first = p.recovery == 0;
    if (first && code != TK_INVALID)
      prepareInsert(code);
    if (first && code != TK_INVALID) {
      // Insertion: exactly one symbol of the state's list lets the lookahead through.
      int16_t only = 0, target = 0;
      const int found = walker.insertions(state, position, stack, code, variant, lexer,
                                          Reducer{&need}, TK_END_OF_INPUT, only, target, 2);
      if (found == 1 && insertable(only)) {
        // The missing symbol is stacked as if it had been shifted, and need stays false so that
        // the offending token is tried again in the new state.
        ++position;
        stack.reserve(position);
        stack.at(position) = {state, 0, only};
        state = target;
        need = false;
        if (!p.statement_in_error) {
          const char *name = symbolNameOfCode(only);
          const bool in_if = p.construct_count > 0 && p.construct_count <= OPEN_CONSTRUCTS &&
                             p.constructs[p.construct_count - 1].kind == 'I';
          if (only == scn().semicolon_code && scn().raw_mode) {
            p.raw_closed = 1;
            report(8707, name, static_cast<int32_t>(std::strlen(name)));
          } else if (only == scn().semicolon_code && in_if) {
            // Reported at the %IF.
            MACRO_RUN_STATE &r = run();
            const OPEN_CONSTRUCT &c = p.constructs[p.construct_count - 1];
            // The source position and statement number are swapped for the report and put back
            // afterwards. This position hides the stack depth of the same name.
            const int32_t position = r.driver.current_position, statement = r.statement_number;
            r.driver.current_position = c.position;
            r.statement_number = c.statement;
            report(8627, name, static_cast<int32_t>(std::strlen(name)));
            r.driver.current_position = position;
            r.statement_number = statement;
          } else {
            report(8351, name, static_cast<int32_t>(std::strlen(name)));
          }
        }
        continue;
      }
      // Deletion of a stray ")" when the next token then parses.
      if (code == 13) {
        // In "(a + b));" the second ")" is dropped if ";" can follow. The trial step uses its own
        // flag, and the token read here becomes the look-ahead.
        lexer.next(code, variant);
        bool no_read = false;
        if (walker.step(state, position, stack, no_read, code, variant, lexer, Reducer{&need},
                        true) == StepResult::shiftable) {
          if (!p.statement_in_error)
            report(8315);
          need = false;
          continue;
        }
        need = false; // the ")" is dropped; the token read stays the lookahead
      } else {
        need = true;
      }
    } else if (p.recovery >= 3) {
      // A count still at 3 means no token was read since the last unwinding. The look-ahead is
      // discarded, or the loop would fail on it for good.
      need = true;
      continue;
    }
    if (p.recovery < 3) {
      p.recovery = 3;
      const int16_t error = scn().parse_tables->error_symbol;
      int32_t at = position + 1;
      // Looks from the top down for a state with an action on the error symbol; the entries above
      // it are abandoned, and parsing goes on from the action's target state.
      for (; at >= 2; --at) {
        const int16_t s = stack.at(at).state;
        if (s >= 1 && s < scn().parse_tables->first_goto) {
          const int16_t target = walker.actionFor(s, error);
          if (target != 0) {
            state = static_cast<int16_t>(target < 0 ? -target : target);
            position = at;
            break;
          }
        }
      }
      if (at < 2) {
        ZAMKUFLB(table);
        terminate(9393);
      }
    }
  }
  ZAMKUFLB(table);
}
