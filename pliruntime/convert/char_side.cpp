// Shared helpers of the character conversions: fields, prefixes, part sizes.
#include "char_side.h"

#include <cstring>

namespace pli {

const CharSide kAsciiSide{false, &ORXPERRA};
const CharSide kEbcdicSide{true, &ORXPERRH};

int32_t varying_length(const void *value, const PLI_DESCRIPTOR *d) {
  const auto *p = static_cast<const uint8_t *>(value);
  uint16_t raw = (d->str.flags & PLI_STR_BIG_ENDIAN_PREFIX)
                     ? static_cast<uint16_t>(p[0] << 8 | p[1])
                     : static_cast<uint16_t>(p[1] << 8 | p[0]);
  auto length = static_cast<int16_t>(raw);
  return length < 0 ? 0 : length;
}

void store_varying_length(void *value, const PLI_DESCRIPTOR *d, int32_t length) {
  auto *p = static_cast<uint8_t *>(value);
  auto raw = static_cast<uint16_t>(length);
  if (d->str.flags & PLI_STR_BIG_ENDIAN_PREFIX) {
    p[0] = static_cast<uint8_t>(raw >> 8);
    p[1] = static_cast<uint8_t>(raw);
  } else {
    p[0] = static_cast<uint8_t>(raw);
    p[1] = static_cast<uint8_t>(raw >> 8);
  }
}

Field string_field(const void *source, const PLI_DESCRIPTOR *d) {
  const auto *p = static_cast<const uint8_t *>(source);
  switch (d->str.form) {
  case PLI_FORM_CHAR_VARYINGZ:
    return {p, static_cast<int32_t>(std::strlen(reinterpret_cast<const char *>(p)))};
  case PLI_FORM_CHAR_VARYING:
    return {p + 2, varying_length(p, d)};
  default:
    return {p, static_cast<int32_t>(d->str.length)};
  }
}

Field graphic_field(const void *source, const PLI_DESCRIPTOR *d) {
  const auto *p = static_cast<const uint8_t *>(source);
  switch (d->str.form) {
  case PLI_FORM_GRAPHIC_VARYING:
    return {p + 2, varying_length(p, d)};
  case PLI_FORM_GRAPHIC_VARYINGZ: {
    int32_t n = 0;
    while (p[2 * n] != 0 || p[2 * n + 1] != 0)
      ++n;
    return {p, n};
  }
  default:
    return {p, static_cast<int32_t>(d->str.length)};
  }
}

Field item_field(const void *source, const PLI_KIND_RECORD *kind, const PLI_DESCRIPTOR *d) {
  if (is_item(kind))
    return {static_cast<const uint8_t *>(source), kind->width};
  return string_field(source, d);
}

Bits bit_field(const void *source, const PLI_DESCRIPTOR *d) {
  const auto *p = static_cast<const uint8_t *>(source);
  if (d->str.form == PLI_FORM_BIT_VARYING)
    return {p + 2, d->str.bit_offset, varying_length(p, d)};
  return {p, d->str.bit_offset, static_cast<int32_t>(d->str.length)};
}

bool fits_picture_code(uint8_t code, uint8_t a) {
  switch (code) {
  case 0:
    return a == ' ' || a == '#' || a == '$' || a == '@' || (a >= 'A' && a <= 'Z');
  case 4:
    return a == ' ' || is_digit(a);
  default:
    return true;
  }
}

int arith_part_size(const PLI_DESCRIPTOR *d) {
  switch (d->arith.type) {
  case PLI_TYPE_FIXED_BIN:
    return fixed_bin_size(d);
  case PLI_TYPE_FIXED_DEC:
    return packed_length(d->arith.precision);
  case PLI_TYPE_FLOAT: {
    int n = float_size(d);
    return n == 10 ? 16 : n;
  }
  default:
    return d->bytes[5];
  }
}

int decimal_digits(int n) {
  if (n <= 0)
    return 0;
  int64_t t = 256 * static_cast<int64_t>(n);
  int64_t u = (-1704833897LL * t) >> 32; // floor of the negative product
  return static_cast<int>(1 + (t + u) / 512);
}

void assign_characters(const uint8_t *text, int32_t count, void *target, const PLI_DESCRIPTOR *td,
                       const CharSide &side) {
  auto *t = static_cast<uint8_t *>(target);
  int32_t max = static_cast<int32_t>(td->str.length);
  int32_t n = count < max ? count : max;
  if (n < 0)
    n = 0;
  switch (td->str.form) {
  case PLI_FORM_CHAR_VARYING:
    store_varying_length(t, td, n);
    std::memmove(t + 2, text, n);
    return;
  case PLI_FORM_CHAR_VARYINGZ:
    std::memmove(t, text, n);
    t[n] = 0;
    return;
  default:
    std::memmove(t, text, n);
    if (max > n)
      std::memset(t + n, side.blank(), max - n);
  }
}

} // namespace pli
