// The open-code scanner's token record, symbol table and statement lexer.
#pragma once

#include <cstdint>

extern "C" {

struct PARSE_TABLES;

// Token codes the lexer makes beside the symbol codes 2 to 49 and 57.
enum : int16_t {
  TK_END_OF_INPUT = 1,
  TK_IDENTIFIER = 50,
  TK_NUMBER = 51,
  TK_STRING = 52,
  TK_PERCENT_ELSE = 53,
  TK_OPEN_TEXT = 54,
  TK_INVALID = 55,
  TK_RAW_TEXT = 56,
};

enum : int32_t { TOKEN_TEXT_WIDTH = 100, SYMBOL_ROWS = 68, SYMBOL_CLASSES = 19 };

struct OPEN_CODE_TOKEN {
  int16_t code;
  int16_t variant;
  int16_t sign_variant; // of the adding operator: 0 plus, 1 minus
  int16_t row;          // symbol-table row that matched, 0: none
  int32_t length;
  char text[TOKEN_TEXT_WIDTH];
  int32_t value;      // of a numeric constant
  int32_t colon_line; // line of the last single ":"
  char *string_text;  // XMREPPTR: the last string constant, quotes removed
  int32_t string_length;
  char *raw_text; // the last raw-text token
  int32_t raw_length;
};

struct OPEN_CODE_SCANNER {
  OPEN_CODE_TOKEN token;
  OPEN_CODE_TOKEN previous; // the token before it, for a reduction made after a look-ahead
  // Mode flags.
  uint8_t in_statement;
  uint8_t raw_mode;
  uint8_t keywords_off;
  uint8_t false_branch; // inside a false %IF branch: some messages are not issued
  uint8_t no_output;
  uint8_t statement_in_record; // the current record holds statement text
  // Characters read ahead, delivered again in order.
  char pushback[5];
  int32_t pushback_count;
  // The scan limit of the current call (0: the records) and what it consumed.
  int32_t limit;
  int32_t consumed;
  uint8_t limit_reached;
  // String and raw-text buffers, got from the run's storage.
  char *string_buffer;
  int32_t string_room;
  char *raw_buffer;
  int32_t raw_room;
  // Replacement text still to be rescanned, last character first: the first 256 characters here,
  // the rest in an overflow work table.
  char rescan[256];
  int32_t rescan_count;
  int16_t rescan_overflow; // 0: none
  int32_t rescan_overflow_room;
  int32_t replacement_depth; // replacements pushed without the buffer running empty
  uint8_t rescanning;
  uint8_t open_text_unit; // set by the %IF compiler: open text ends the scan with token 54
  // The invocation being collected (0: none): text written here instead of the output. The
  // outermost one's line and name are kept for 9004.
  int16_t collector;
  int32_t collector_length;
  int32_t collector_room;
  int32_t invocation_line;
  char invocation_name[TOKEN_TEXT_WIDTH];
  int32_t invocation_name_length;
  // Installed by ZAMKETAB: the parse tables and the codes the lexer and the parser compare with.
  const PARSE_TABLES *parse_tables;
  int16_t percent_code;
  int16_t plus_code;
  int16_t colon_code;
  int16_t semicolon_code;
  int16_t include_code;
};

// Installs the open-code tables.
void ZAMKETAB();
// Delivers the next token of a % statement into the token record; LIMIT 0 scans the records,
// otherwise at most LIMIT characters from the cursor.
void ZAMKELEX(int32_t limit);

} // extern "C"

namespace pp::macro {

struct SymbolMatch {
  int16_t code;
  int16_t variant;
  int16_t row; // 0: none
};

// Looks TEXT (blank-padded to 10) up in lookup class CLS: 1-10 keyword length, 17 one-character
// and 18 two-character symbols.
SymbolMatch lookupSymbol(int cls, const char *text, int32_t length);

// The token of the rule being reduced: the current one, or the one before a look-ahead.
const OPEN_CODE_TOKEN &shiftedToken();

// The name of a symbol-table row (1-based), blanks dropped.
const char *symbolName(int16_t row);
// The name of the first row with a terminal code ("" for the lexer's own codes).
const char *symbolNameOfCode(int16_t code);

enum class OpenTextEnd {
  input,     // the input ended; the output ring is flushed
  statement, // a % statement starts; the cursor is on its %
  unit,      // open text stands where the %IF compiler waits for a unit (token 54)
};
// The open-text scanner: copies source text to the output records, replacing active variables.
OpenTextEnd scanOpenText();
// Puts TEXT in front of the input for rescanning; false when the replacement depth passed its
// limit (9044: the text and the pending rescan text have been written out instead).
bool pushForRescan(const char *text, int32_t length);
// Passes on the output record of a source record that held statement text, when anything was
// written to it; otherwise it is used again for the next record.
void finishStatementRecord();

// The compiler's OR character reads as "|" and (NOT_TOO) its NOT character as "^".
int compilerSymbol(int c, bool not_too);

// Gives back the scanner's buffers.
void releaseScannerStorage();

} // namespace pp::macro
