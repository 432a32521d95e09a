// The lexer: lexeme kinds, the token ring and the keyword numbers.
#pragma once

#include <cstdint>
#include <string_view>

namespace nmac {

enum LexKind : int16_t {
  LEX_UNDEFINED = 0,
  LEX_EOF = 1,
  LEX_IDENTIFIER = 2,
  LEX_INTEGER = 3,
  LEX_REAL = 4,
  LEX_IMAG = 5,
  LEX_STRING = 6,
  LEX_BIT_STR = 7,
  LEX_GRAPHIC_STR = 8,
  LEX_PERIOD = 9,
  LEX_COLON = 10,
  LEX_SEMICOLON = 11,
  LEX_LPAREN = 12,
  LEX_RPAREN = 13,
  LEX_COMMA = 14,
  LEX_EQUALS = 15,
  LEX_GT = 16,
  LEX_GE = 17,
  LEX_LT = 18,
  LEX_LE = 19,
  LEX_NE = 20,
  LEX_LCTR = 21,
  LEX_STAR = 22,
  LEX_DBL_COLON = 23,
  LEX_NOT = 24,
  LEX_VRULE = 25,
  LEX_DBL_VRULE = 26,
  LEX_AND = 27,
  LEX_DBL_STAR = 28,
  LEX_PLUS = 29,
  LEX_MINUS = 30,
  LEX_SLASH = 31,
  LEX_EQUALS_GT = 32,
  LEX_UNSIGNED = 33,
  LEX_PERCENT = 34,
  LEX_IN_ERROR = 35,
  LEX_NATURAL = 36,
  LEX_LPAREN_COLON = 37,
  LEX_COLON_RPAREN = 38,
  LEX_PLUS_EQUALS = 39,
  LEX_MINUS_EQUALS = 40,
  LEX_STAR_EQUALS = 41,
  LEX_SLASH_EQUALS = 42,
  LEX_VRULE_EQUALS = 43,
  LEX_AND_EQUALS = 44,
  LEX_DBL_STAR_EQUALS = 45,
  LEX_DBL_VRULE_EQUALS = 46,
  LEX_DBL_SLASH = 47,
  LEX_LT_GT = 48,
};

// Keyword numbers, VOC_NONE_SUCH for no keyword.
enum Voc : int16_t {
  VOC_NONE_SUCH = 0,
  VOC_ACT,
  VOC_ACTIVATE,
  VOC_ANS,
  VOC_ANSWER,
  VOC_BUILTIN,
  VOC_BY,
  VOC_CHAR,
  VOC_CHARACTER,
  VOC_COL,
  VOC_COLUMN,
  VOC_CONVERSION,
  VOC_DCL,
  VOC_DEACT,
  VOC_DEACTIVATE,
  VOC_DECLARE,
  VOC_DIM,
  VOC_DIMENSION,
  VOC_DO,
  VOC_ELSE,
  VOC_END,
  VOC_ENTRY,
  VOC_ERROR,
  VOC_EXT,
  VOC_EXTERNAL,
  VOC_FIXED,
  VOC_FIXEDOVERFLOW,
  VOC_FOREVER,
  VOC_GO,
  VOC_GOTO,
  VOC_IF,
  VOC_INCLUDE,
  VOC_INT,
  VOC_INTERNAL,
  VOC_INVALIDOP,
  VOC_ITERATE,
  VOC_KEYS,
  VOC_LEAVE,
  VOC_LOOP,
  VOC_MAR,
  VOC_MARGINS,
  VOC_NOPRINT,
  VOC_NORESCAN,
  VOC_NOSCAN,
  VOC_NOTE,
  VOC_OPTION,
  VOC_OTHER,
  VOC_OTHERWISE,
  VOC_OVERFLOW,
  VOC_PAGE,
  VOC_POP,
  VOC_PRINT,
  VOC_PROC,
  VOC_PROCEDURE,
  VOC_PUSH,
  VOC_REPEAT,
  VOC_REPLACE,
  VOC_RESCAN,
  VOC_RETURN,
  VOC_RETURNS,
  VOC_SCAN,
  VOC_SELECT,
  VOC_SIZE,
  VOC_SKIP,
  VOC_STATEMENT,
  VOC_STMT,
  VOC_STRINGRANGE,
  VOC_STRINGSIZE,
  VOC_THEN,
  VOC_TO,
  VOC_UNDERFLOW,
  VOC_UNTIL,
  VOC_WHEN,
  VOC_WHILE,
  VOC_WITH,
  VOC_ZERODIVIDE,
  VOC_LAST = VOC_ZERODIVIDE,
};

// The keyword's text (length-prefixed) for a number 1..75.
const int16_t *vocabularyText(int16_t number);
// The keyword number of a name (a short form answers its long form), 0 for
// none; names longer than 31 characters are never keywords.
int16_t KEYWORD_LOOKUP(const char *text, int32_t length);
// The number of the form as written (a short form answers itself).
int16_t findKeyword(const char *text, int32_t length);

// Base byte, flag byte, precision, scale + 128 of an arithmetic constant.
struct LexArith {
  uint8_t base;  // 0 binary fixed, 1 decimal fixed, 2 float
  uint8_t flags; // 1 imaginary, 4 decimal, 2 long, 0x10 extended
  uint8_t precision;
  uint8_t scale;
};
enum : uint8_t { LEX_IMAGINARY = 1, LEX_LONG = 2, LEX_DECIMAL = 4, LEX_EXTENDED = 0x10 };

struct LEX_TOKEN {
  int16_t value;
  int16_t kind;
  const int16_t *text; // interned, length-prefixed
  LexArith arith;
  const int16_t *string_value; // strings and bits: length-prefixed bytes
  uint32_t natural;
  int32_t operand;
  int32_t position;
  int32_t spare;
};

constexpr int kRingEntries = 4000;
constexpr int16_t kOverlongText = 32766;

// Produces the next token into the ring and answers its entry.
LEX_TOKEN *ORXNLXB();

// The facility's own character classes.
const uint8_t *lexerClassTable();

// Class of a character at the end of input.
constexpr uint8_t CLASS_EOF = 40;

} // namespace nmac
