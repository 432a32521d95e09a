// String assignment: CHARACTER, BIT and GRAPHIC to a target of the same class,
// and CHARACTER to a character PICTURE target.
#include "char_side.h"

#include <cstring>

using namespace pli;

namespace {

void assign_char(const void *source, const PLI_DESCRIPTOR *sd, void *target,
                 const PLI_DESCRIPTOR *td, const CharSide &side) {
  Field f = string_field(source, sd);
  assign_characters(f.data, f.length, target, td, side);
}

bool get_bit(const uint8_t *p, int64_t i) { return (p[i >> 3] >> (7 - (i & 7))) & 1; }

void set_bit(uint8_t *p, int64_t i, bool v) {
  auto mask = static_cast<uint8_t>(0x80 >> (i & 7));
  if (v)
    p[i >> 3] |= mask;
  else
    p[i >> 3] &= static_cast<uint8_t>(~mask);
}

void assign_bits(const void *source, const PLI_DESCRIPTOR *sd, void *target,
                 const PLI_DESCRIPTOR *td) {
  const auto *s = static_cast<const uint8_t *>(source);
  auto *t = static_cast<uint8_t *>(target);
  int64_t sbits = sd->str.length;
  if (sd->str.form == PLI_FORM_BIT_VARYING) {
    sbits = varying_length(s, sd);
    s += 2;
  }
  int64_t tbits = td->str.length;
  bool target_varying = td->str.form == PLI_FORM_BIT_VARYING;
  uint8_t *tdata = target_varying ? t + 2 : t;
  int os = sd->str.bit_offset;
  int ot = td->str.bit_offset;
  int64_t n = sbits < tbits ? sbits : tbits;
  bool forward = s > tdata || (s == tdata && ot <= os);
  if (forward) {
    if (os == ot && os == 0 && n % 8 == 0)
      std::memmove(tdata, s, static_cast<size_t>(n / 8));
    else
      for (int64_t i = 0; i < n; ++i)
        set_bit(tdata, ot + i, get_bit(s, os + i));
  } else {
    for (int64_t i = n - 1; i >= 0; --i)
      set_bit(tdata, ot + i, get_bit(s, os + i));
  }
  if (target_varying) {
    store_varying_length(t, td, static_cast<int32_t>(n));
    return;
  }
  for (int64_t i = n; i < tbits; ++i)
    set_bit(tdata, ot + i, false);
}

void assign_graphic(const void *source, const PLI_DESCRIPTOR *sd, void *target,
                    const PLI_DESCRIPTOR *td) {
  Field g = graphic_field(source, sd);
  int32_t s = g.length;
  const uint8_t *data = g.data;
  auto *t = static_cast<uint8_t *>(target);
  auto max = static_cast<int32_t>(td->str.length);
  int32_t n = td->str.form == PLI_FORM_GRAPHIC ? max : (s < max ? s : max);
  int32_t copy = s == 0 ? 0 : (s < n ? 2 * s : 2 * n);
  if (td->str.form == PLI_FORM_GRAPHIC_VARYINGZ) {
    t[2 * n] = 0;
    t[2 * n + 1] = 0;
  } else if (td->str.form == PLI_FORM_GRAPHIC_VARYING) {
    store_varying_length(t, td, n);
    t += 2;
  }
  std::memmove(t, data, copy);
  if (td->str.form == PLI_FORM_GRAPHIC)
    for (int32_t i = s; i < n; ++i) {
      t[2 * i] = 0x81;
      t[2 * i + 1] = 0x40;
    }
}

void assign_char_picture(const void *source, const PLI_DESCRIPTOR *sd, void *target,
                         const PLI_KIND_RECORD *tk, const CharSide &side) {
  const auto *record = reinterpret_cast<const uint8_t *>(tk);
  int16_t positions;
  std::memcpy(&positions, record + 4, 2);
  const uint8_t *codes = record + 6;
  auto *t = static_cast<uint8_t *>(target);
  int32_t p = positions;
  int32_t n;
restart:
  Field f = string_field(source, sd);
  n = f.length < p ? f.length : p;
  for (int32_t i = 0; i < n; ++i) {
    uint8_t c = f.data[i];
    if (!fits_picture_code(codes[i], side.in(c))) {
      side.raise(18, f.data, n, &f.data[i]);
      goto restart;
    }
    t[i] = c;
  }
  if (n < 0)
    n = 0;
  if (p > n)
    std::memset(t + n, side.blank(), p - n);
}

} // namespace

extern "C" {

void ORXPCCCA(const void *s, const PLI_KIND_RECORD *, const PLI_DESCRIPTOR *sd, void *t,
              const PLI_KIND_RECORD *, const PLI_DESCRIPTOR *td) {
  assign_char(s, sd, t, td, kAsciiSide);
}
void ORXPHCCA(const void *s, const PLI_KIND_RECORD *, const PLI_DESCRIPTOR *sd, void *t,
              const PLI_KIND_RECORD *, const PLI_DESCRIPTOR *td) {
  assign_char(s, sd, t, td, kEbcdicSide);
}
void ORXPCBBA(const void *s, const PLI_KIND_RECORD *, const PLI_DESCRIPTOR *sd, void *t,
              const PLI_KIND_RECORD *, const PLI_DESCRIPTOR *td) {
  assign_bits(s, sd, t, td);
}
void ORXPHBBA(const void *s, const PLI_KIND_RECORD *, const PLI_DESCRIPTOR *sd, void *t,
              const PLI_KIND_RECORD *, const PLI_DESCRIPTOR *td) {
  assign_bits(s, sd, t, td);
}
void ORXPCGGA(const void *s, const PLI_KIND_RECORD *, const PLI_DESCRIPTOR *sd, void *t,
              const PLI_KIND_RECORD *, const PLI_DESCRIPTOR *td) {
  assign_graphic(s, sd, t, td);
}
void ORXPHGGA(const void *s, const PLI_KIND_RECORD *, const PLI_DESCRIPTOR *sd, void *t,
              const PLI_KIND_RECORD *, const PLI_DESCRIPTOR *td) {
  assign_graphic(s, sd, t, td);
}
void ORXPCCQA(const void *s, const PLI_KIND_RECORD *, const PLI_DESCRIPTOR *sd, void *t,
              const PLI_KIND_RECORD *tk, const PLI_DESCRIPTOR *) {
  assign_char_picture(s, sd, t, tk, kAsciiSide);
}
void ORXPHCQA(const void *s, const PLI_KIND_RECORD *, const PLI_DESCRIPTOR *sd, void *t,
              const PLI_KIND_RECORD *tk, const PLI_DESCRIPTOR *) {
  assign_char_picture(s, sd, t, tk, kEbcdicSide);
}

} // extern "C"
