// Type codes, sizes, keywords and picture texts.
#include "data_types.hpp"

#include <cstring>

namespace plieval {

// Interprets type records: it builds arithmetic ones, names them for messages, works out how much
// storage their values take, and turns encoded pictures back into text. The type code in the
// record selects the rule, and a flag bit has its meaning only together with that code, since 0x04
// is decimal for a FLOAT and VARYINGZ for a character string. Lengths of strings and areas are not
// in the type record but come from a separate extent. STRING_KIND and CONCAT_RESULT_KIND reduce
// types to bit, character or graphic for the string operations.
PLI_DESCRIPTOR arithType(uint8_t code, uint8_t flags, uint8_t precision, int scale) {
  PLI_DESCRIPTOR d{};
  d.arith.type = code;
  d.arith.flags = flags;
  d.arith.precision = precision;
  // Adding 128 lets an unsigned byte hold negative scales: -3 is stored as 125 and 0 as 128.
  d.arith.scale = static_cast<uint8_t>(scale + 128);
  return d;
}

std::string typeKeyword(uint8_t code) {
  switch (code) {
  case t_fixed_bin:
    return "FIXED BIN";
  case t_fixed_dec:
    return "FIXED DEC";
  case t_float:
    return "FLOAT";
  case t_picture_fixed:
  case t_picture_float:
  case t_char_picture:
    return "PICTURE";
  case t_char:
  case t_char_varying:
    return "CHARACTER";
  case t_bit:
  case t_bit_varying:
    return "BIT";
  case t_graphic:
  case t_graphic_varying:
    return "GRAPHIC";
  case t_label:
  case t_label_constant:
    return "LABEL";
  case t_entry:
  case t_entry_constant:
    return "ENTRY";
  case t_area:
    return "AREA";
  case t_task:
    return "TASK";
  case t_offset:
    return "OFFSET";
  case t_pointer:
    return "POINTER";
  case t_file:
  case t_file_constant:
    return "FILE";
  case t_ordinal:
    return "ORDINAL";
  case t_handle:
    return "HANDLE";
  default:
    return "FORMAT";
  }
}

// Writes a two-byte length and then the characters, with no terminator. The longest keyword has 9
// characters, so 11 of the 16 bytes are used at most.
void TYPE_KEYWORD(const PLI_DESCRIPTOR *type, uint8_t out[16]) {
  const std::string keyword = typeKeyword(type->arith.type);
  const auto length = static_cast<uint16_t>(keyword.size());
  std::memcpy(out, &length, 2);
  std::memcpy(out + 2, keyword.data(), length);
}

// Gives the size of one real part; TYPE_STORAGE_SIZE doubles it for complex values. An unsigned
// type has no sign bit to store, so precision 16 takes 2 bytes unsigned but 4 bytes signed.
uint32_t ELEMENT_SIZE(const PLI_DESCRIPTOR *type) {
  const uint8_t p = type->arith.precision;
  switch (type->arith.type) {
  case t_fixed_bin:
  case t_ordinal:
    if (type->arith.flags & f_unsigned)
      return p <= 8 ? 1 : p <= 16 ? 2 : 4;
    return p <= 7 ? 1 : p <= 15 ? 2 : 4;
  case t_fixed_dec:
    // Packed decimal uses half a byte per digit and half a byte for the sign, rounded up: 5 digits
    // take 3 bytes, and so do 4.
    return (p + 2u) / 2u;
  case t_float:
    return (type->arith.flags & f_extended) ? 16 : (type->arith.flags & f_long) ? 8 : 4;
  default:
    return type->bytes[5];
  }
}

uint32_t TYPE_STORAGE_SIZE(const PLI_DESCRIPTOR *type, const EXP_EXTENT *extent) {
  const uint8_t code = type->arith.type;
  // Without an extent the length counts as 0, so a varying character string then has just its
  // 2-byte prefix.
  const uint32_t length = extent != nullptr ? extent->str.length : 0;
  const bool complex = (type->arith.flags & f_complex) != 0;
  switch (code) {
  case t_fixed_bin:
  case t_fixed_dec:
  case t_float:
  case t_picture_fixed:
  case t_picture_float:
    return ELEMENT_SIZE(type) * (complex ? 2 : 1);
  case t_ordinal:
    return ELEMENT_SIZE(type);
  case t_char:
  case t_bit:
    return length;
  case t_char_varying:
    // VARYINGZ ends with a one-byte terminator; plain VARYING begins with a two-byte length.
    return (type->arith.flags & f_varyingz) ? length + 1 : length + 2;
  case t_bit_varying:
    // Bits are rounded up to whole bytes before the prefix is added: 11 bits take 2 + 2 = 4 bytes.
    return (length + 7) / 8 + 2;
  case t_char_picture:
    return (type->bytes[2] | type->bytes[3] << 8) & 0x7FFF;
  case t_graphic:
    return 2 * length;
  case t_graphic_varying:
    return 2 * length + 2;
  case t_label:
    return 12;
  case t_entry:
    return complex ? 4 : 8; // 0x01 is LIMITED for an ENTRY
  case t_area:
    return length + 16;
  case t_task:
    return 16;
  case t_control:
    return 8;
  default:
    return 4;
  }
}

uint8_t STRING_KIND(const PLI_DESCRIPTOR *type, bool binary_rules) {
  const uint8_t code = type->arith.type;
  if (code == t_bit || code == t_bit_varying)
    return t_bit;
  if (code == t_graphic || code == t_graphic_varying)
    return t_graphic;
  // Under the binary rules, FIXED BIN and binary FLOAT convert to bits. Decimal and picture values
  // become characters with or without them.
  if (binary_rules &&
      (code == t_fixed_bin || (code == t_float && !(type->arith.flags & f_decimal))))
    return t_bit;
  return t_char;
}

uint8_t CONCAT_RESULT_KIND(const PLI_DESCRIPTOR *left, const PLI_DESCRIPTOR *right,
                           bool binary_rules) {
  const uint8_t l = STRING_KIND(left, binary_rules);
  const uint8_t r = STRING_KIND(right, binary_rules);
  // A bit operand on the left yields to the kind on the right, so the result is bit only when both
  // are: BIT with CHARACTER gives character.
  if (l == t_bit)
    return r;
  if (l == t_graphic || r == t_graphic)
    return t_graphic;
  return t_char;
}

// A code divided by 4 is the index into the table, so 0x08 gives index 2, 'Z'. CR and DB take two
// characters and are handled apart. The caller must give room for twice the count; no terminator
// is written.
size_t NUMERIC_PICTURE_TEXT(char *out, const uint8_t *codes, size_t count) {
  static const char kTable[] = "9YZ*EKTIR__BSSS+++---$$$///...,,,V>>>";
  size_t written = 0;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t code = codes[i];
    if (code == 0x24 || code == 0x28) {
      out[written++] = code == 0x24 ? 'C' : 'D';
      out[written++] = code == 0x24 ? 'R' : 'B';
    } else if (code == 0x94 && i + 1 < count) {
      // The byte after 0x94 is a count of literal characters that follow it. The loop also stops
      // at the end of the codes when the count asks for more.
      const size_t n = codes[++i];
      out[written++] = '<';
      for (size_t k = 0; k < n && i + 1 < count; ++k)
        out[written++] = static_cast<char>(codes[++i]);
    } else {
      const size_t index = code / 4u;
      out[written++] = index < sizeof kTable - 1 ? kTable[index] : '?';
    }
  }
  return written;
}

size_t CHAR_PICTURE_TEXT(char *out, const uint8_t *codes, size_t count) {
  static const char kTable[] = "A9X";
  for (size_t i = 0; i < count; ++i) {
    const size_t index = codes[i] / 4u;
    out[i] = index < 3 ? kTable[index] : '?';
  }
  return count;
}

size_t GRAPHIC_Z_LENGTH(const uint8_t *text, size_t max_characters) {
  size_t n = 0;
  // A character ends the text only when both of its bytes are zero, so 0x4200 still counts as
  // text.
  while (n < max_characters && (text[2 * n] != 0 || text[2 * n + 1] != 0))
    ++n;
  return n;
}

} // namespace plieval
