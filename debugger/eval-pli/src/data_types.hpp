// What the evaluator reads of a type record (PLI_DESCRIPTOR): type codes,
// storage sizes, keywords, string kinds and the text of encoded pictures.
#pragma once

#include "pli_types.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The length part of a string's run-time descriptor: record kind, class,
// bit offset, flags (0x80 prefix most significant first, 0x40 EBCDIC), length.
using EXP_EXTENT = PLI_DESCRIPTOR;

namespace plieval {

// Type codes of the evaluator's type records.
enum TypeCode : uint8_t {
  t_fixed_bin = 0,
  t_fixed_dec = 1,
  t_float = 2,
  t_picture_fixed = 5,
  t_picture_float = 7,
  t_char = 8,
  t_bit = 9,
  t_char_varying = 10,
  t_bit_varying = 11,
  t_char_picture = 12,
  t_graphic = 13,
  t_graphic_varying = 15,
  t_label = 32,
  t_entry = 33,
  t_area = 34,
  t_task = 35,
  t_offset = 36,
  t_pointer = 37,
  t_file = 38,
  t_ordinal = 40,
  t_handle = 41,
  t_typed = 42,
  t_control = 43,
  t_label_constant = 48,
  t_entry_constant = 49,
  t_file_constant = 50,
};

// Flag bits of byte 1.
enum : uint8_t {
  f_complex = 0x01,
  f_long = 0x02,
  f_decimal = 0x04,
  f_varyingz = 0x04,
  f_unsigned = 0x10,
  f_extended = 0x10,
  f_nonnative = 0x20,
  f_picture_ebcdic = 0x20,
};

enum : uint8_t { x_prefix_big_endian = 0x80, x_ebcdic = 0x40 };

inline bool isComputational(uint8_t code) { return code < 32; }
inline bool isArithmetic(uint8_t code) { return code < 8; }
inline bool isString(uint8_t code) { return code >= 8 && code < 32; }

PLI_DESCRIPTOR arithType(uint8_t code, uint8_t flags, uint8_t precision, int scale);

// The keyword that names a type in messages, as a VARYING text (at most 14).
void TYPE_KEYWORD(const PLI_DESCRIPTOR *type, uint8_t out[16]);
std::string typeKeyword(uint8_t code);
// Storage size by type and, for strings and areas, the extent's length.
uint32_t TYPE_STORAGE_SIZE(const PLI_DESCRIPTOR *type, const EXP_EXTENT *extent);
uint32_t ELEMENT_SIZE(const PLI_DESCRIPTOR *type);
// The string type a value is taken as by a string operation (8, 9 or 13).
uint8_t STRING_KIND(const PLI_DESCRIPTOR *type, bool binary_rules);
uint8_t CONCAT_RESULT_KIND(const PLI_DESCRIPTOR *left, const PLI_DESCRIPTOR *right,
                           bool binary_rules);
size_t NUMERIC_PICTURE_TEXT(char *out, const uint8_t *codes, size_t count);
size_t CHAR_PICTURE_TEXT(char *out, const uint8_t *codes, size_t count);
size_t GRAPHIC_Z_LENGTH(const uint8_t *text, size_t max_characters);

} // namespace plieval
