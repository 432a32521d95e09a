// The character side of a conversion: ASCII for the ORXPC members, EBCDIC for
// the ORXPH members. Texts are classified and built in ASCII and translated at
// the edge.
#pragma once

#include "internal.h"

namespace pli {

using RaiseConversion = int32_t (*)(int32_t detail, const void *source, int32_t length,
                                    const void *bad_character);

struct CharSide {
  bool ebcdic;
  RaiseConversion raise;

  // ASCII meaning of a source character.
  uint8_t in(uint8_t c) const { return ebcdic ? kEbcdicToAscii[c] : c; }
  // Side character of an ASCII character.
  uint8_t out(uint8_t c) const { return ebcdic ? kAsciiToEbcdic[c] : c; }
  uint8_t blank() const { return ebcdic ? 0x40 : 0x20; }
  // Writes count ASCII characters as side characters.
  void put(uint8_t *target, const char *ascii, int32_t count) const {
    for (int32_t i = 0; i < count; ++i)
      target[i] = out(static_cast<uint8_t>(ascii[i]));
  }
  uint8_t str_flags() const { return ebcdic ? PLI_STR_EBCDIC : 0; }
};

extern const CharSide kAsciiSide;
extern const CharSide kEbcdicSide;

inline bool is_digit(uint8_t a) { return a >= '0' && a <= '9'; }

// Characters of a string operand by its descriptor alone (forms 3 and 4 read
// their current length; other forms take the descriptor's length).
struct Field {
  const uint8_t *data;
  int32_t length;
};
Field string_field(const void *source, const PLI_DESCRIPTOR *d);
// A GRAPHIC operand by its descriptor; the length counts double-byte characters.
Field graphic_field(const void *source, const PLI_DESCRIPTOR *d);
// As string_field, but a P or X stream item gives the field by its width.
Field item_field(const void *source, const PLI_KIND_RECORD *kind, const PLI_DESCRIPTOR *d);

inline bool is_item(const PLI_KIND_RECORD *k) { return k && (k->kind == 'P' || k->kind == 'X'); }
inline bool is_p_item(const PLI_KIND_RECORD *k) { return k && k->kind == 'P'; }
inline bool is_e_item(const PLI_KIND_RECORD *k) { return is_p_item(k) && (k->flags & 0x08); }

// Bits of a BIT operand (form 6 or 7): data, bit offset, count.
struct Bits {
  const uint8_t *data;
  int64_t offset;
  int32_t count;
};
Bits bit_field(const void *source, const PLI_DESCRIPTOR *d);

// Whether an ASCII character fits a character PICTURE position of the code.
bool fits_picture_code(uint8_t code, uint8_t ascii);

// The 16-bit length prefix of a VARYING value.
int32_t varying_length(const void *value, const PLI_DESCRIPTOR *d);
void store_varying_length(void *value, const PLI_DESCRIPTOR *d, int32_t length);

// Size of one part of an arithmetic value (the imaginary part follows it).
int arith_part_size(const PLI_DESCRIPTOR *d);

// Decimal digits of a count of binary digits.
int decimal_digits(int binary_digits);

// Assigns count side characters to a CHARACTER target of any form: nonvarying
// targets are padded with blanks, VARYING ones get their prefix, VARYINGZ ones
// a zero byte.
void assign_characters(const uint8_t *text, int32_t count, void *target, const PLI_DESCRIPTOR *td,
                       const CharSide &side);

} // namespace pli

// The ASCII and EBCDIC members of an entry whose body takes the side last.
#define PLI_ARITH_TO_STRING_TWIN(ascii_name, ebcdic_name, body)                                    \
  void ascii_name(const void *s, const PLI_DESCRIPTOR *sd, void *t, const PLI_KIND_RECORD *tk,     \
                  const PLI_DESCRIPTOR *td) {                                                      \
    body(s, sd, t, tk, td, pli::kAsciiSide);                                                       \
  }                                                                                                \
  void ebcdic_name(const void *s, const PLI_DESCRIPTOR *sd, void *t, const PLI_KIND_RECORD *tk,    \
                   const PLI_DESCRIPTOR *td) {                                                     \
    body(s, sd, t, tk, td, pli::kEbcdicSide);                                                      \
  }
#define PLI_STRING_TO_ARITH_TWIN(ascii_name, ebcdic_name, body)                                    \
  void ascii_name(const void *s, const PLI_KIND_RECORD *k, const PLI_DESCRIPTOR *sd, void *t,      \
                  const PLI_DESCRIPTOR *td) {                                                      \
    body(s, k, sd, t, td, pli::kAsciiSide);                                                        \
  }                                                                                                \
  void ebcdic_name(const void *s, const PLI_KIND_RECORD *k, const PLI_DESCRIPTOR *sd, void *t,     \
                   const PLI_DESCRIPTOR *td) {                                                     \
    body(s, k, sd, t, td, pli::kEbcdicSide);                                                       \
  }
