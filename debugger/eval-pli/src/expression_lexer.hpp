// The lexer of PL/I expression texts: a state machine over character classes
// that yields one token at a time, converting literals as it reads them. It
// never stops on an error; each is passed to the message hook and recovered.
#pragma once

#include <cstddef>
#include <cstdint>

enum LexKind : uint16_t {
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
  LEX_DBL_PERIOD = 33,
  LEX_ISUB = 34,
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
  LEX_KIND_COUNT = 47
};

extern "C" {

// One token. text: the interned text (2-byte length, characters); for
// operators and punctuation it points at last.short_text; null for LEX_EOF.
struct TXT_TOKEN {
  uint16_t value_length; // string: characters; bits: bits; graphic: characters
  uint16_t kind;
  const uint8_t *text;
  union {
    uint8_t attributes[4];  // numbers: class, flags, precision, scale + 128
    uint32_t natural;       // LEX_NATURAL
    const uint8_t *content; // literals: the interned content's first byte
    uint8_t short_text[4];  // operators: text length (2 bytes), first two characters
  } last;
};

} // extern "C"

namespace plieval {

// The default tables: classes of single-byte characters, and a to z upper-cased.
const uint8_t *defaultClassTable();
const uint8_t *defaultTranslationTable();

// The stored copy of a text (2-byte length, characters), one per distinct text,
// in the keep pool.
const uint8_t *TXT_INTERN(const void *characters, size_t length);

// Literal digits to bytes: the number of digits used; error set when a
// character other than a digit or _ was met.
size_t TXT_PACK_BITS(const uint8_t *digits, size_t count, uint8_t *destination, bool *error);
size_t TXT_PACK_HEX(const uint8_t *digits, size_t count, uint8_t *destination, bool *error);

void TXT_LEX_TABLES(const uint8_t *translation, const uint8_t *classes);
void TXT_LEX_INIT(const void *text, size_t length);
void TXT_NEXT_LEXEME(TXT_TOKEN *token);

// The text of an interned text or token text.
inline size_t textLength(const uint8_t *text) {
  return text == nullptr ? 0 : text[0] | text[1] << 8;
}
inline const char *textChars(const uint8_t *text) {
  return reinterpret_cast<const char *>(text + 2);
}

} // namespace plieval
