// SUBSTR with its range check: STRINGRANGE, then the arguments clamped to the
// string.
#include "control.h"

#include <algorithm>
#include <cstring>

using namespace pli;

namespace {

// The current length in characters, bits or double-byte characters.
int32_t current_length(const void *string, const PLI_DESCRIPTOR *d) {
  switch (d->str.form) {
  case PLI_FORM_CHAR_VARYINGZ:
    // strnlen stops at the declared length, so a string without a zero byte counts as full.
    return static_cast<int32_t>(strnlen(static_cast<const char *>(string), d->str.length));
  case PLI_FORM_GRAPHIC_VARYINGZ:
    return static_cast<int32_t>(string_operand_length(string, d) / 2);
  case PLI_FORM_CHAR_VARYING:
  case PLI_FORM_BIT_VARYING:
  case PLI_FORM_GRAPHIC_VARYING:
    return static_cast<int32_t>(varying_prefix(string, d));
  default:
    return static_cast<int32_t>(d->str.length);
  }
}

// A piece of a string has no length prefix or closing zero of its own, so varying forms map to the
// nonvarying form of the same kind.
uint8_t result_form(uint8_t form) {
  switch (form) {
  case PLI_FORM_BIT:
  case PLI_FORM_BIT_VARYING:
    return PLI_FORM_BIT;
  case PLI_FORM_GRAPHIC:
  case PLI_FORM_GRAPHIC_VARYINGZ:
  case PLI_FORM_GRAPHIC_VARYING:
    return PLI_FORM_GRAPHIC;
  default:
    return PLI_FORM_CHAR;
  }
}

} // namespace

extern "C" {

// Nothing is copied: address points into the string itself and result describes the piece there.
// start and length are not checked, so callers bring them into range first; a negative length
// would become a huge unsigned one.
void pliSubstringAddress(const void *string, const PLI_DESCRIPTOR *descriptor, int32_t start,
                         int32_t length, void **address, PLI_DESCRIPTOR *result) {
  auto *bytes = static_cast<uint8_t *>(const_cast<void *>(string));
  const int32_t i = start - 1;
  uint8_t bit_offset = 0;
  switch (descriptor->str.form) {
  case PLI_FORM_CHAR_VARYING:
    bytes += 2 + i;
    break;
  case PLI_FORM_BIT_VARYING:
    // The 2 skips the length prefix. Start 12 gives i = 11: byte 1 after the prefix, bit 3.
    bytes += 2 + i / 8;
    bit_offset = static_cast<uint8_t>(i % 8);
    break;
  case PLI_FORM_BIT: {
    // The string may itself begin inside a byte: bit_offset 3 and start 8 give bit 10, which is
    // byte 1, bit 2.
    const int32_t bit = descriptor->str.bit_offset + i;
    bytes += bit / 8;
    bit_offset = static_cast<uint8_t>(bit % 8);
    break;
  }
  case PLI_FORM_GRAPHIC:
  case PLI_FORM_GRAPHIC_VARYINGZ:
    bytes += 2 * i;
    break;
  case PLI_FORM_GRAPHIC_VARYING:
    bytes += 2 + 2 * i;
    break;
  default:
    bytes += i;
  }
  *address = bytes;
  *result = {};
  result->str.cls = 2;
  result->str.form = result_form(descriptor->str.form);
  result->str.bit_offset = bit_offset;
  result->str.flags = descriptor->str.flags & PLI_STR_EBCDIC;
  result->str.length = static_cast<uint32_t>(length);
}

void ORXPBSUJ(const void *string, const PLI_DESCRIPTOR *descriptor, int32_t start, int32_t length,
              void **address, PLI_DESCRIPTOR *result) {
  int32_t n = current_length(string, descriptor);
  // start = n + 1 passes with length 0, the empty piece just past the end.
  if (start <= 0 || start > n + 1 || length < 0 || length > n - start + 1) {
    ORXPERSR();
    // Read again so that the clamping fits the string as it stands once ORXPERSR has returned.
    n = current_length(string, descriptor);
    if (n < start) {
      start = 1;
      length = 0;
    } else {
      // Positions before the string use up length: start -1 and length 5 become start 1 and length
      // 3.
      if (start < 1) {
        length -= 1 - start;
        start = 1;
      }
      length = std::max(0, std::min(length, n - start + 1));
    }
  }
  pliSubstringAddress(string, descriptor, start, length, address, result);
}

void ORXPBSUI(const void *string, const PLI_DESCRIPTOR *descriptor, int32_t start, void **address,
              PLI_DESCRIPTOR *result) {
  int32_t n = current_length(string, descriptor);
  int32_t length = n - start + 1;
  if (start <= 0 || start > n + 1) {
    ORXPERSR();
    n = current_length(string, descriptor);
    // A start of 0 or less yields the whole string, one still beyond the end an empty piece.
    length = n < start ? 0 : n;
    start = 1;
  }
  pliSubstringAddress(string, descriptor, start, length, address, result);
}

} // extern "C"
