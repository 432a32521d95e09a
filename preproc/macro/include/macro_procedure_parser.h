// The procedure parser's state, its semantic dispatch and the statement compilers of a macro
// procedure's body, each taking the action number of the reduced rule.
#pragma once

#include "macro_procedure_tokens.h"

#include <cstdint>

extern "C" {

// Token codes and subcodes the tokenizer and the recovery need, looked up by spelling at start.
struct PROCEDURE_SYMBOLS {
  int16_t percent, comma, left, right, plus, concat, semicolon, colon, end, include;
  int16_t percent_subcode, semicolon_subcode, end_subcode;
};

// The ANSWER statement or BLOCKANSWER group being compiled.
struct PROCEDURE_ANSWER {
  uint16_t given;  // options given, by their codes' bits
  uint8_t flags;   // of the options item
  int16_t pending; // the option awaiting its argument, 0: none
  uint8_t refused; // its argument is skipped
  uint8_t text_given;
  uint8_t in_error;
  uint8_t block; // a BLOCKANSWER group's lines follow its header
  uint8_t message_given;
  uint8_t msglevel_given;
  uint8_t skip_with_argument;
};

struct PROCEDURE_PARSER {
  const struct PARSE_TABLES *tables;
  PROCEDURE_SYMBOLS symbols;
  // Parse stack (6-byte entries from position 1) and tokens pushed back (code, subcode).
  int16_t stack_table;
  int32_t stack_room;
  int16_t pushback_table;
  int32_t pushback_count;
  int32_t pushback_room;
  uint8_t recovery; // 0 to 3: errors are reported only at 0
  uint8_t stop;     // the procedure's %END was reduced
  uint8_t end_supplied;
  uint8_t lookahead_read; // the current token was read after the last shifted one
  uint8_t passing_over;   // the definition sits in skipped open code: nothing is compiled
  // The token of the last error, for the messages' inserts.
  int16_t offending_code;
  int16_t offending_index;
  int32_t offending_length;
  char offending_text[100];
  PROCEDURE_TOKEN previous; // the token shifted before the current one
  // Dispatcher.
  int32_t statement_base;
  int32_t label_start;
  uint8_t labels_pending;
  uint8_t drop_labels; // the labels are defined: their entries go after the action
  uint8_t statement_in_error;
  uint8_t if_seen;
  uint8_t include_refused;   // a ";" was inserted after INCLUDE's raw text
  uint8_t head_repaired;     // a "(" was inserted in a SELECT or WHEN head
  uint8_t select_comparison; // the comparison next is with the selector: 1 value, 2 lower, 3 upper
  uint8_t in_do_head;
  int16_t last_action;
  int32_t cut_to; // the position a cut request goes to, -1: none
  // Nesting counts of the source: wider than 16 bits, so that no nesting wraps.
  int32_t do_depth;
  int32_t select_depth;
  uint8_t do_flags;         // DO_* bits of the DO statement being compiled
  int16_t do_control_table; // the DO control records, 0: none yet
  int32_t last_item_length; // of the jump or test item the DO compiler committed last
  PROCEDURE_ANSWER answer;
  int32_t if_position; // of the IF whose THEN or ELSE just passed
  int32_t if_statement;
};

// DO statement flags.
enum : uint8_t {
  DO_HEADER_ERROR = 0x01,
  DO_ITERATIVE = 0x02,
  DO_TO = 0x04,
  DO_BY = 0x08,
  DO_REPEAT = 0x10,
  DO_WHILE = 0x20,
  DO_UNTIL = 0x40,
  DO_VALUE = 0x80, // the "=" of the control head is passed
};

// The procedure statement tables and the cached symbols; once per run.
void ZAMKDTAB();
// Parses one macro procedure's text from its %PROCEDURE keyword to its %END.
void ZAMKDPAR();
// The semantic dispatch of one reduction of the procedure grammar.
void ZAMKDSEM(int16_t action);

// Statement compilers.
void ZAMKDEXP(int16_t action); // expressions
void ZAMKDASG(int16_t action); // assignment
void ZAMKDRET(int16_t action); // RETURN
void ZAMKDREL(int16_t action); // conditions and comparisons
void ZAMKDLBL(int16_t action); // label prefixes
void ZAMKDGO(int16_t action);  // GO TO, and the labels never defined at the end
void ZAMKDIF(int16_t action);  // IF, THEN, ELSE
void ZAMKDEND(int16_t action); // END
void ZAMKDDO(int16_t action);  // DO groups and their heads
void ZAMKDLVE(int16_t action); // LEAVE
void ZAMKDITR(int16_t action); // ITERATE
void ZAMKDSEL(int16_t action); // SELECT groups
void ZAMKDSCN(int16_t action); // SCAN, RESCAN, NOSCAN, ACTIVATE, DEACTIVATE
void ZAMKDANS(int16_t action); // ANSWER and BLOCKANSWER
void ZAMKDINC(int16_t action); // INCLUDE
// The DO control records of controlled DO heads: 493 open with the control assignment just
// committed, 386 TO, 387 BY, 359 REPEAT assignment, -2 increment, -1 limit test, -3 close.
void ZAMKLEXP(int16_t action);

} // extern "C"

namespace pp::macro {

// Asks the procedure parser to read CODE (with SUBCODE) before the tokenizer's next token; the
// tokens pushed are read last in first out.
void pushProcedureToken(int16_t code, int16_t subcode);

} // namespace pp::macro
