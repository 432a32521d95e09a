// Conversions among BIT, CHARACTER, GRAPHIC and character PICTURE, and GRAPHIC
// to and from arithmetic through CHARACTER. The EBCDIC members read and write
// EBCDIC single-byte characters and map them through the same double-byte
// tables by way of ASCII.
#include "char_side.h"

#include <cstring>

using namespace pli;

namespace {

const PLI_KIND_RECORD kCharKind{8, 0, 0, 0, 0};
const PLI_KIND_RECORD kBitKind{9, 0, 0, 0, 0};
const PLI_KIND_RECORD kVaryingKind{10, 0, 0, 0, 0};

PLI_DESCRIPTOR char_desc(uint8_t form, uint32_t length, const CharSide &side) {
  PLI_DESCRIPTOR d{};
  d.str.cls = 2;
  d.str.form = form;
  d.str.flags = side.str_flags();
  d.str.length = length;
  return d;
}

void bits_to_chars(const Bits &b, int32_t n, uint8_t *out, const CharSide &side) {
  for (int32_t i = 0; i < n; ++i) {
    int64_t k = b.offset + static_cast<int64_t>(i);
    bool one = (b.data[k >> 3] >> (7 - (k & 7))) & 1;
    out[i] = side.out(one ? '1' : '0');
  }
}

void bit_to_char(const void *s, const PLI_DESCRIPTOR *sd, void *t, const PLI_DESCRIPTOR *td,
                 const CharSide &side) {
  Bits b = bit_field(s, sd);
  auto *p = static_cast<uint8_t *>(t);
  auto max = static_cast<int32_t>(td->str.length);
  int32_t n = b.count < max ? b.count : max;
  switch (td->str.form) {
  case PLI_FORM_CHAR_VARYING:
    bits_to_chars(b, n, p + 2, side);
    store_varying_length(p, td, n);
    return;
  case PLI_FORM_CHAR_VARYINGZ:
    bits_to_chars(b, n, p, side);
    p[n] = 0;
    return;
  default:
    bits_to_chars(b, n, p, side);
    if (max > n)
      std::memset(p + n, side.blank(), max - n);
  }
}

void char_to_bit(const void *s, const PLI_DESCRIPTOR *sd, void *t, const PLI_KIND_RECORD *tk,
                 const PLI_DESCRIPTOR *td, const CharSide &side) {
  uint8_t work[4096];
  int32_t n;
  for (;;) {
    Field f = string_field(s, sd);
    int32_t bits = static_cast<int32_t>(td->str.length < 32767 ? td->str.length : 32767);
    n = f.length < bits ? f.length : bits;
    std::memset(work, 0, (n + 7) / 8);
    int32_t i = 0;
    for (; i < n; ++i) {
      uint8_t a = side.in(f.data[i]);
      if (a == '1')
        work[i >> 3] |= static_cast<uint8_t>(0x80 >> (i & 7));
      else if (a != '0')
        break;
    }
    if (i == n)
      break;
    side.raise(15, f.data, n, &f.data[i]);
  }
  PLI_DESCRIPTOR wd{};
  wd.str.cls = 2;
  wd.str.form = PLI_FORM_BIT;
  wd.str.flags = side.str_flags();
  wd.str.length = static_cast<uint32_t>(n);
  (side.ebcdic ? ORXPHBBA : ORXPCBBA)(work, &kBitKind, &wd, t, tk, td);
}

// Double-byte form of a single-byte side character.
void widen(uint8_t c, uint8_t *out, const CharSide &side) {
  const uint8_t *pair = pliDbcsEnvironment->single_to_double + 2 * side.in(c);
  out[0] = pair[0];
  out[1] = pair[1];
}

void char_to_graphic(const void *s, const PLI_DESCRIPTOR *sd, void *t, const PLI_KIND_RECORD *tk,
                     const PLI_DESCRIPTOR *td, const CharSide &side) {
  if (td->str.length > 16383)
    ORXPERRC(PLI_ERROR, 247, 13);
  Field f = string_field(s, sd);
  auto *p = static_cast<uint8_t *>(t);
  auto max = static_cast<int32_t>(td->str.length);
  uint8_t *out = td->str.form == PLI_FORM_GRAPHIC_VARYING ? p + 2 : p;
  const uint8_t *lead = pliDbcsEnvironment->lead_bytes;
  int32_t n = 0;
  for (int32_t i = 0; i < f.length && n < max; ++n) {
    if (f.length - i > 1 && lead[side.in(f.data[i])]) {
      out[2 * n] = f.data[i];
      out[2 * n + 1] = f.data[i + 1];
      i += 2;
      continue;
    }
    widen(f.data[i++], out + 2 * n, side);
  }
  if (td->str.form == PLI_FORM_GRAPHIC_VARYING) {
    store_varying_length(p, td, n);
  } else if (td->str.form == PLI_FORM_GRAPHIC_VARYINGZ) {
    out[2 * n] = 0;
    out[2 * n + 1] = 0;
  }
  // Only a fixed-length target is padded: a VARYING one ends at its length.
  const bool varying =
      td->str.form == PLI_FORM_GRAPHIC_VARYING || td->str.form == PLI_FORM_GRAPHIC_VARYINGZ;
  if (tk && tk->kind == 13 && !varying)
    for (; n < max; ++n) {
      out[2 * n] = pliDbcsEnvironment->double_blank[0];
      out[2 * n + 1] = pliDbcsEnvironment->double_blank[1];
    }
}

// Single-byte side character of a double-byte character, or 0 when it has none.
uint8_t narrow(const uint8_t *pair, const CharSide &side) {
  if (pair[0] < 0x80)
    return 0;
  uint8_t c = pliDoubleToSingle[((pair[0] << 8) | pair[1]) - 0x8000];
  return c == 0 ? 0 : side.out(c);
}

// Narrows count double-byte characters into out; false after raising CONVERSION.
bool narrow_all(const Field &g, int32_t count, uint8_t *out, bool bits_only, const CharSide &side) {
  for (int32_t i = 0; i < count; ++i) {
    uint8_t c = narrow(g.data + 2 * i, side);
    if (c == 0) {
      ORXPERRG(63, g.data, count);
      return false;
    }
    if (bits_only && side.in(c) != '0' && side.in(c) != '1') {
      ORXPERRG(79, g.data, count);
      return false;
    }
    out[i] = c;
  }
  return true;
}

void graphic_to_char(const void *s, const PLI_DESCRIPTOR *sd, void *t, const PLI_DESCRIPTOR *td,
                     const CharSide &side) {
  auto *p = static_cast<uint8_t *>(t);
  auto max = static_cast<int32_t>(td->str.length);
  uint8_t *out = td->str.form == PLI_FORM_CHAR_VARYING ? p + 2 : p;
  Field g{};
  int32_t n = 0;
  do {
    g = graphic_field(s, sd);
    n = g.length < max ? g.length : max;
  } while (!narrow_all(g, n, out, false, side));
  if (td->str.form == PLI_FORM_CHAR_VARYING)
    store_varying_length(p, td, n);
  else if (td->str.form == PLI_FORM_CHAR_VARYINGZ)
    p[n] = 0;
  else if (max > n)
    std::memset(p + n, side.blank(), max - n);
}

// Narrows the whole source into a work string of at most 32767 characters.
int32_t narrow_source(const void *s, const PLI_DESCRIPTOR *sd, uint8_t *work, bool bits_only,
                      const CharSide &side) {
  Field g{};
  do {
    g = graphic_field(s, sd);
    if (g.length > 32767)
      g.length = 32767;
  } while (!narrow_all(g, g.length, work, bits_only, side));
  return g.length;
}

void graphic_to_bit(const void *s, const PLI_DESCRIPTOR *sd, void *t, const PLI_KIND_RECORD *tk,
                    const PLI_DESCRIPTOR *td, const CharSide &side) {
  uint8_t work[32768];
  int32_t n = narrow_source(s, sd, work, true, side);
  PLI_DESCRIPTOR wd = char_desc(PLI_FORM_CHAR, static_cast<uint32_t>(n), side);
  (side.ebcdic ? ORXPHCBA : ORXPCCBA)(work, &kCharKind, &wd, t, tk, td);
}

void graphic_to_arith(const void *s, const PLI_KIND_RECORD *, const PLI_DESCRIPTOR *sd, void *t,
                      const PLI_DESCRIPTOR *td, const CharSide &side) {
  uint8_t work[32768];
  int32_t n = narrow_source(s, sd, work, false, side);
  PLI_DESCRIPTOR wd = char_desc(PLI_FORM_CHAR, static_cast<uint32_t>(n), side);
  (side.ebcdic ? ORXPHCAA : ORXPCCAA)(work, &kCharKind, &wd, t, td);
}

void bit_to_graphic(const void *s, const PLI_DESCRIPTOR *sd, void *t, const PLI_KIND_RECORD *tk,
                    const PLI_DESCRIPTOR *td, const CharSide &side) {
  Bits b = bit_field(s, sd);
  uint8_t work[32768];
  int32_t n = b.count < 32767 ? b.count : 32767;
  bits_to_chars(b, n, work, side);
  PLI_DESCRIPTOR wd = char_desc(PLI_FORM_CHAR, static_cast<uint32_t>(n), side);
  char_to_graphic(work, &wd, t, tk, td, side);
}

void arith_to_graphic(const void *s, const PLI_DESCRIPTOR *sd, void *t, const PLI_KIND_RECORD *tk,
                      const PLI_DESCRIPTOR *td, const CharSide &side) {
  uint8_t work[2 + 128 + 8];
  PLI_DESCRIPTOR wd = char_desc(PLI_FORM_CHAR_VARYING, 128, side);
  (side.ebcdic ? ORXPHACA : ORXPCACA)(s, sd, work, &kVaryingKind, &wd);
  char_to_graphic(work, &wd, t, tk, td, side);
}

void bit_to_char_picture(const void *s, const PLI_DESCRIPTOR *sd, void *t,
                         const PLI_KIND_RECORD *tk, const PLI_DESCRIPTOR *td,
                         const CharSide &side) {
  bit_to_char(s, sd, t, td, side);
  (side.ebcdic ? ORXPHCQA : ORXPCCQA)(t, &kCharKind, td, t, tk, td);
}

void graphic_to_char_picture(const void *s, const PLI_DESCRIPTOR *sd, void *t,
                             const PLI_KIND_RECORD *tk, const CharSide &side) {
  const auto *record = reinterpret_cast<const uint8_t *>(tk);
  int16_t positions;
  std::memcpy(&positions, record + 4, 2);
  auto *p = static_cast<uint8_t *>(t);
  int32_t n;
restart:
  Field g = graphic_field(s, sd);
  n = g.length < positions ? g.length : positions;
  for (int32_t i = 0; i < n; ++i) {
    uint8_t c = narrow(g.data + 2 * i, side);
    if (c == 0) {
      ORXPERRG(63, g.data, n);
      goto restart;
    }
    if (!fits_picture_code(record[6 + i], side.in(c))) {
      ORXPERRG(82, g.data, n);
      goto restart;
    }
    p[i] = c;
  }
  if (n < 0)
    n = 0;
  if (positions > n)
    std::memset(p + n, side.blank(), positions - n);
}

void graphic_bytes(const void *s, const PLI_DESCRIPTOR *sd, void *t, const PLI_DESCRIPTOR *td,
                   const CharSide &side) {
  Field g = graphic_field(s, sd);
  auto max = static_cast<int32_t>(td->str.length);
  int32_t b = 2 * g.length;
  if (max < b)
    b = max - (max & 1);
  assign_characters(g.data, b, t, td, side);
}

} // namespace

extern "C" {

#define PLI_STRING_TWIN(ascii_name, ebcdic_name, call)                                             \
  void ascii_name(const void *s, const PLI_KIND_RECORD *sk, const PLI_DESCRIPTOR *sd, void *t,     \
                  const PLI_KIND_RECORD *tk, const PLI_DESCRIPTOR *td) {                           \
    (void)sk;                                                                                      \
    (void)tk;                                                                                      \
    (void)td;                                                                                      \
    const CharSide &side = kAsciiSide;                                                             \
    call;                                                                                          \
  }                                                                                                \
  void ebcdic_name(const void *s, const PLI_KIND_RECORD *sk, const PLI_DESCRIPTOR *sd, void *t,    \
                   const PLI_KIND_RECORD *tk, const PLI_DESCRIPTOR *td) {                          \
    (void)sk;                                                                                      \
    (void)tk;                                                                                      \
    (void)td;                                                                                      \
    const CharSide &side = kEbcdicSide;                                                            \
    call;                                                                                          \
  }
PLI_STRING_TWIN(ORXPCBCA, ORXPHBCA, bit_to_char(s, sd, t, td, side))
PLI_STRING_TWIN(ORXPCCBA, ORXPHCBA, char_to_bit(s, sd, t, tk, td, side))
PLI_STRING_TWIN(ORXPCCGA, ORXPHCGA, char_to_graphic(s, sd, t, tk, td, side))
PLI_STRING_TWIN(ORXPCGCA, ORXPHGCA, graphic_to_char(s, sd, t, td, side))
PLI_STRING_TWIN(ORXPCBGA, ORXPHBGA, bit_to_graphic(s, sd, t, tk, td, side))
PLI_STRING_TWIN(ORXPCGBA, ORXPHGBA, graphic_to_bit(s, sd, t, tk, td, side))
PLI_STRING_TWIN(ORXPCBQA, ORXPHBQA, bit_to_char_picture(s, sd, t, tk, td, side))
PLI_STRING_TWIN(ORXPCGQA, ORXPHGQA, graphic_to_char_picture(s, sd, t, tk, side))
PLI_STRING_TWIN(ORXPCGCM, ORXPHGCM, graphic_bytes(s, sd, t, td, side))
#undef PLI_STRING_TWIN

void ORXPCAGA(const void *s, const PLI_DESCRIPTOR *sd, void *t, const PLI_KIND_RECORD *tk,
              const PLI_DESCRIPTOR *td) {
  arith_to_graphic(s, sd, t, tk, td, kAsciiSide);
}
void ORXPHAGA(const void *s, const PLI_DESCRIPTOR *sd, void *t, const PLI_KIND_RECORD *tk,
              const PLI_DESCRIPTOR *td) {
  arith_to_graphic(s, sd, t, tk, td, kEbcdicSide);
}
void ORXPCGAA(const void *s, const PLI_KIND_RECORD *k, const PLI_DESCRIPTOR *sd, void *t,
              const PLI_DESCRIPTOR *td) {
  graphic_to_arith(s, k, sd, t, td, kAsciiSide);
}
void ORXPHGAA(const void *s, const PLI_KIND_RECORD *k, const PLI_DESCRIPTOR *sd, void *t,
              const PLI_DESCRIPTOR *td) {
  graphic_to_arith(s, k, sd, t, td, kEbcdicSide);
}

} // extern "C"
