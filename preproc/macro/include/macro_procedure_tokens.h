// The procedure language's token table and the procedure tokenizer's run-wide token.
#pragma once

#include <cstdint>

extern "C" {

// Token codes without a spelling.
enum : int16_t {
  PK_END_OF_INPUT = 1,
  PK_IDENTIFIER = 60,
  PK_NUMBER = 61,
  PK_STRING = 62,
  PK_ERROR = 63,
  PK_END_OF_LINE = 64,
  PK_RAW_TEXT = 65,
  PK_INCLUDE = 35,
  PK_CONCAT = 29,
  PK_SIGN = 2,
};

// One entry of the token table: a spelling of 16 characters, blank-padded, its code and subcode.
struct PROCEDURE_TOKEN_ENTRY {
  char spelling[16];
  int16_t code;
  int16_t subcode;
};

// The current token of ZAMKDTOK and its modes.
struct PROCEDURE_TOKEN {
  int16_t code;
  int16_t subcode;
  int16_t sign_subcode; // of the last "+" or "-"
  int16_t index;        // token-table entry of a keyword or symbol, 0: none
  int32_t length;
  int32_t message_length;
  char word[100];       // upper-case identifier or keyword, blank-padded
  int32_t value;        // of a numeric constant
  int16_t string_table; // the last string constant or raw text
  int32_t string_room;
  int32_t string_length;
  int32_t raw_length;
  int16_t pending; // a character to read again, -1: none
  // Modes.
  uint8_t redeliver;
  uint8_t macro_first; // deliver the keyword MACRO without reading
  uint8_t raw_mode;
  uint8_t raw_taken;
  uint8_t keywords_off;
  uint8_t messages_off;
  uint8_t line_mode; // inside a BLOCKANSWER group
  uint8_t header_passed;
};

// Delivers the next token of a procedure's text.
void ZAMKDTOK();
// Makes the next source record current, applying listing-control records.
void ZAMKDREC();

} // extern "C"

namespace pp::macro {

// Looks a spelling of LENGTH characters up in the token table's class CLS (1..16 words of that
// length, 17 one-character and 18 two-character symbols); answers the entry's index (from 1), 0
// when none matches.
int16_t lookupProcedureToken(int cls, const char *text, int32_t length);
const PROCEDURE_TOKEN_ENTRY &procedureToken(int16_t index);
// The first entry of the table with token CODE, 0 when none has it.
int16_t procedureTokenOfCode(int16_t code);

} // namespace pp::macro
