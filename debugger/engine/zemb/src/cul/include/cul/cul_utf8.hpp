// UTF-8 (RFC 2279) conversion between single-byte Latin-1 texts and 16-bit characters.
#pragma once

#include <cstdint>

class IString;

// The shortest sequence for the character; answers the bytes written (1 to 3),
// 0 when the output is null.
int utf8_encode_char(uint8_t *out, uint16_t character);

// Decodes one sequence of up to six bytes and stores the low 16 bits of its
// value. Answers the bytes used, 0 when the input is null, -1 when the count
// is 0 or the sequence is invalid or overlong.
int utf8_decode_char(uint16_t *out, const uint8_t *in, uint32_t available);

// Results of the text conversions.
enum : int { UTF8_OK = 0, UTF8_INVALID = 1, UTF8_TOO_WIDE = 2 };

// Converts a NUL-terminated UTF-8 text to Latin-1 in place.
int utf8_to_latin1_in_place(char *text);

// Narrows a counted UTF-8 text to one byte per character in place and stores
// the new length. On failure (UTF8_INVALID, UTF8_TOO_WIDE) the text and its
// length stay exactly as they were.
int utf8_narrow_counted(char *text, uint32_t &length);

// Converts the string to Latin-1. With the escape flag, characters above 0xFF
// become "\u" and four (or more) upper-case hexadecimal digits.
int utf8_to_latin1(IString &text, bool escape);

// Replaces the string by its UTF-8 form when it holds a byte of 0x80 or more.
int latin1_to_utf8(IString &text);
