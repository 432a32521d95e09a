// The parse tables of the open-code and procedure grammars, as the generator writes them, and
// the parse step that walks them.
//
// States are numbered from 1 in three kinds:
//   read states   1 .. first_goto-1: first action index; number of actions; default (-a: on any
//                 other lookahead go to apply state a; 0 or more: no default)
//   goto states   first_goto .. first_apply-1, one per nonterminal: base of its row in the comb
//                 vector; unused; default successor
//   apply states  first_apply .. state_count: rule number (0: none); length of the right side;
//                 successor (a goto state)
// Actions (symbol, target), indexes 1 .. action_count. In a read state's list symbol 0 is a
// link: the scan goes on at index target. Otherwise a positive target shifts and goes to that
// state; -s goes to state s without taking the lookahead. For goto state g and exposed state q
// the successor is the target at i = base(g) + q when comb_first <= i <= action_count and the
// symbol at i is g - first_goto + 1; otherwise it is g's default.
// State 1's first action leads to the state the parse starts in.
#pragma once

#include "macro_scanner.h"

#include <string>

#include <cstdint>

extern "C" {

struct PARSE_TABLES {
  int16_t first_goto;
  int16_t first_apply;
  int16_t comb_first;
  int16_t action_count;
  int16_t state_count;
  int16_t error_symbol;        // code of the error symbol
  const int16_t (*states)[3];  // states[s - 1]
  const int16_t (*actions)[2]; // actions[i - 1]
};

// The open-code grammar's tables.
extern const PARSE_TABLES OPEN_CODE_TABLES;
// The procedure statements' tables.
extern const PARSE_TABLES PROCEDURE_TABLES;

// An open %DO group ('D') or %IF clause ('I') being parsed, innermost last; an %IF's position
// and statement number for the messages that point at it.
struct OPEN_CONSTRUCT {
  uint8_t kind;
  int32_t position;
  int32_t statement;
};
enum : int32_t { OPEN_CONSTRUCTS = 256 };

// The open-code parser's state: its stack, recovery and token push-back, and the dispatcher's
// modes.
struct OPEN_CODE_PARSER {
  int16_t stack_table; // entries of 6 bytes from position 1
  int32_t stack_room;  // entries
  uint8_t recovery;    // 0 to 3
  uint8_t need_token;
  uint8_t stop_after_statement;
  uint8_t raw_closed; // a missing ";" was inserted in raw-text mode
  // The token that caused the last error, kept for the error productions' messages.
  int16_t offending_code;
  int32_t offending_length;
  char offending_text[100];
  // Tokens asked to be read next, taken last in first out: code and variant.
  int16_t pushback_table;
  int32_t pushback_count;
  int32_t pushback_room;
  uint8_t lookahead_read; // the current token was read after the last shifted one
  // A searched label met inside a statement: the tokens fed to the parser next, in order, so that
  // the label starts a statement of its own.
  OPEN_CODE_TOKEN feed[4];
  int32_t feed_count;
  int32_t feed_next;
  int16_t last_code; // of the token delivered last
  OPEN_CONSTRUCT constructs[OPEN_CONSTRUCTS];
  int32_t construct_count;   // may pass the room: the deeper ones are counted only
  OPEN_CONSTRUCT pending_if; // the %IF whose clauses come next
  // Dispatcher modes.
  uint8_t statement_in_error;
  uint8_t replace_mode;  // a REPLACE statement is parsed
  uint8_t replace_minus; // its value was written with a minus sign
  uint8_t false_branch;  // the skip state: a false %IF clause is parsed, not executed
  uint8_t unit_flag;     // the clause being handled is a single unit
  // Nesting counts of the source: wider than 16 bits, so that no nesting wraps.
  int32_t skipped_ifs; // %IF statements met while skipping whose clauses are open
  uint32_t do_depth;   // open %DO groups
  uint32_t search_dos; // %DO groups opened during a label search
  int32_t searched_length;
  char searched_label[100]; // the target of a pending forward %GOTO
  int32_t found_label;      // 1 + stack offset of the label entry that ended a search, 0: none
  // The text of the last concatenation, held for the next one until another rule runs: a
  // chain of n values written whole at each step took time and storage as n squared.
  uint8_t joined_held;
  int32_t joined_temporary; // its temporary, written when the text is settled
  std::string joined_text;
};

// The open-code parser: parses from START_STATE (1: the grammar's start) to the end of the input.
void ZAMKEPAR(int16_t start_state);
// The semantic dispatch of one reduced rule.
void ZAMKESEM(int16_t rule);

} // extern "C"

namespace pp::macro {

// Pushes the pair CODE, VARIANT on a table of 4-byte token entries (created, grown as needed).
void pushTokenPair(int16_t &table, int32_t &count, int32_t &room, int16_t code, int16_t variant);
// Asks the parser to read CODE (with VARIANT) before the lexer's next token.
void pushParserToken(int16_t code, int16_t variant);
// The parser's next token: the last one pushed back, else the lexer's.
void nextParserToken(int16_t &code, int16_t &variant);

// One entry of a parse stack.
struct ParseEntry {
  int16_t state;
  int16_t variant;
  int16_t code;
};

// The parse step of the table format, over any stack of ParseEntry (position 1 is the bottom).
// STACK must offer `ParseEntry &at(int32_t position)` and `void reserve(int32_t position)`;
// LEXER `void next(int16_t &code, int16_t &variant)`; REDUCE `void reduce(int16_t rule)`.
enum class StepResult { complete, error, shiftable };

// A parse stack of 6-byte entries in a logical table, grown by 100 entries; the table may move.
enum : int32_t { PARSE_ENTRY_SIZE = 6, PARSE_STACK_STEP = 100 };
struct TableParseStack {
  int16_t table;
  int32_t &room;
  ParseEntry &at(int32_t position);
  void reserve(int32_t position);
};

class ParseWalker {
public:
  explicit ParseWalker(const PARSE_TABLES &tables) : t_(tables) {}

  int16_t startState() const { return action(t_.states[0][0])[1]; }

  // Where the lookahead CODE leads from read state STATE: 0 when it has no action.
  int16_t actionFor(int16_t state, int16_t code) const {
    const int16_t *row = t_.states[state - 1];
    int32_t i = row[0];
    for (int32_t n = row[1]; n > 0 && i >= 1 && i <= t_.action_count; --n) {
      const int16_t *a = action(i);
      if (a[0] == 0) {
        i = a[1];
        continue;
      }
      if (a[0] == code)
        return a[1];
      ++i;
    }
    return 0;
  }

  int16_t successor(int16_t goto_state, int16_t exposed) const {
    const int32_t i = t_.states[goto_state - 1][0] + exposed;
    if (i >= t_.comb_first && i <= t_.action_count &&
        action(i)[0] == goto_state - t_.first_goto + 1)
      return action(i)[1];
    return t_.states[goto_state - 1][2];
  }

  // Runs from STATE with the stack top at POSITION until the parse completes, an error occurs,
  // or (TRIAL) the lookahead could be shifted. NEED_TOKEN: read a token first; CODE and VARIANT
  // hold the lookahead. In trial mode nothing is written to the stack below its top, no rule is
  // reduced and STATE and POSITION are restored. STOP, when not null, ends the parse as complete
  // once an action has set it.
  template <class Stack, class Lexer, class Reduce>
  StepResult step(int16_t &state, int32_t &position, Stack &stack, bool &need_token, int16_t &code,
                  int16_t &variant, Lexer &&lexer, Reduce &&reduce, bool trial = false,
                  const uint8_t *stop = nullptr) const {
    const int16_t saved_state = state;
    const int32_t saved_position = position;
    // Trial mode works on a shadow of the entries it would write.
    struct Shadow {
      int32_t position = 0;
      ParseEntry entry{};
    } shadow[64];
    int shadows = 0;
    auto stateAt = [&](int32_t p) -> int16_t {
      for (int k = shadows; k-- > 0;)
        if (shadow[k].position == p)
          return shadow[k].entry.state;
      return stack.at(p).state;
    };
    auto write = [&](int32_t p, ParseEntry e) {
      if (!trial) {
        stack.reserve(p);
        stack.at(p) = e;
        return;
      }
      for (int k = 0; k < shadows; ++k)
        if (shadow[k].position == p) {
          shadow[k].entry = e;
          return;
        }
      if (shadows < 64)
        shadow[shadows++] = {p, e};
    };
    auto finish = [&](StepResult r) {
      if (trial) {
        state = saved_state;
        position = saved_position;
      }
      return r;
    };
    // The guard counts the moves since the last shift: a whole source is parsed in one call.
    for (int guard = 0; guard < 1000000; ++guard) {
      if (state < t_.first_goto) {
        if (need_token) {
          lexer.next(code, variant);
          need_token = false;
        }
        ++position;
        write(position, {state, variant, code});
        const int16_t target = actionFor(state, code);
        if (target > 0) {
          if (trial)
            return finish(StepResult::shiftable);
          need_token = true;
          state = target;
          guard = 0;
          continue;
        }
        --position;
        if (target < 0) {
          state = static_cast<int16_t>(-target);
          continue;
        }
        const int16_t fallback = t_.states[state - 1][2];
        if (fallback < 0) {
          state = static_cast<int16_t>(-fallback);
          continue;
        }
        return finish(StepResult::error);
      }
      if (state < t_.first_apply) {
        state = successor(state, stateAt(position));
        continue;
      }
      const int16_t *apply = t_.states[state - 1];
      position -= apply[1] - 1;
      if (position < 2)
        return finish(trial ? StepResult::error : StepResult::complete);
      state = apply[2];
      if (apply[0] != 0 && !trial) {
        reduce(apply[0]);
        if (stop && *stop)
          return finish(StepResult::complete);
      }
    }
    return finish(StepResult::error);
  }

  // The single-token insertions that let the lookahead through from STATE: how many of the
  // state's symbols (other than END_OF_INPUT, at most LIMIT counted) do, and the first one's
  // symbol and target.
  template <class Stack, class Lexer, class Reduce>
  int insertions(int16_t state, int32_t position, Stack &stack, int16_t &code, int16_t &variant,
                 Lexer &&lexer, Reduce &&reduce, int16_t end_of_input, int16_t &only,
                 int16_t &target, int limit = 1 << 30) const {
    int found = 0;
    const int16_t *row = t_.states[state - 1];
    for (int32_t i = row[0], n = row[1]; n > 0 && i >= 1 && found < limit; --n) {
      const int16_t *a = action(i);
      if (a[0] == 0) {
        i = a[1];
        continue;
      }
      ++i;
      if (a[0] == end_of_input || a[1] <= 0)
        continue;
      int16_t trial_state = a[1];
      int32_t trial_position = position + 1;
      stack.reserve(trial_position);
      const ParseEntry saved = stack.at(trial_position);
      stack.at(trial_position) = {state, 0, a[0]};
      bool no_read = false;
      const StepResult r =
          step(trial_state, trial_position, stack, no_read, code, variant, lexer, reduce, true);
      stack.at(trial_position) = saved;
      if (r == StepResult::shiftable && ++found == 1) {
        only = a[0];
        target = a[1];
      }
    }
    return found;
  }

private:
  const int16_t *action(int32_t i) const { return t_.actions[i - 1]; }
  const PARSE_TABLES &t_;
};

} // namespace pp::macro
