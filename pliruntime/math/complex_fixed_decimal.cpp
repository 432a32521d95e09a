// COMPLEX FIXED DECIMAL multiply, divide (complex or real by complex) and
// power on the packed decimal routines, at the working precision 3, 7, ... 31.
#include "decimal_parts.h"

#include <algorithm>

using namespace pli;

namespace {

using Field = uint8_t[kWideField];

// A part converted to precision p at its own scale.
void prepare(const void *value, const PLI_DESCRIPTOR *d, int index, int p, uint8_t *out) {
  PLI_DESCRIPTOR from = part_of(d);
  PLI_DESCRIPTOR to = working(d, p, scale_of(d));
  ORXPCKDD(decimal_part(value, d, index), &from, out, &to);
}

// Working precision of two operands; 0 after ERROR for a precision above 31.
int working_precision(const PLI_DESCRIPTOR *dx, const PLI_DESCRIPTOR *dy) {
  int p = std::max(dx->arith.precision, dy->arith.precision);
  if (p > 31) {
    ORXPERNP();
    return 0;
  }
  return p | 3;
}

// A field of pf digits moved to 31 (or to 63) digits, FIXEDOVERFLOW when
// significant digits are lost.
void fixedoverflow() { ORXPERFO(); }
void narrow(const uint8_t *field, int pf, uint8_t *out, int pt) {
  ORXPXDZA(field, pf, out, pt, 0, fixedoverflow);
}

// u*v + w*z (or u*v - w*z) of p-digit fields; returns the precision of sum.
int sum_of_products(const uint8_t *u, const uint8_t *v, const uint8_t *w, const uint8_t *z, int p,
                    bool subtract, uint8_t *sum) {
  Field uv, wz, wide;
  ORXPXDMD(u, p, v, p, uv, 2 * p);
  ORXPXDMD(w, p, z, p, wz, 2 * p);
  auto op = subtract ? ORXPXDSD : ORXPXDAD;
  if (p <= 11) {
    op(uv, 2 * p, wz, 2 * p, sum, 2 * p + 1);
    return 2 * p + 1;
  }
  if (p == 15) {
    op(uv, 30, wz, 30, wide, 32);
    narrow(wide, 32, sum, 31);
    return 31;
  }
  Field a, b;
  narrow(uv, 2 * p, a, 31);
  narrow(wz, 2 * p, b, 31);
  op(a, 31, b, 31, wide, 32);
  narrow(wide, 32, sum, 31);
  return 31;
}

// Digits at scale s delivered without a shift where s fits the scale byte.
void deliver_unshifted(const uint8_t *field, int pf, int s, void *result, const PLI_DESCRIPTOR *dr,
                       int index) {
  int scale = s > 127 ? 127 : s < -128 ? -128 : scale_of(dr);
  uint8_t moved[kWideField];
  if (s > 127 || s < -128) {
    ORXPXDZA(field, pf, moved, 63, scale - s, nullptr);
    field = moved;
    pf = 63;
  }
  PLI_DESCRIPTOR from = working(dr, std::min(pf, 63), scale);
  PLI_DESCRIPTOR to = part_of(dr);
  ORXPCKDD(field, &from, decimal_part(result, dr, index), &to);
}

// NR / DEN and NI / DEN widened by 10^(62 - px - py), delivered to the result.
void quotients(const uint8_t *nr, const uint8_t *ni, int pn, const uint8_t *den, int pd, int px,
               int py, int qx, int qy, void *result, const PLI_DESCRIPTOR *dr) {
  int shift = 62 - px - py;
  const uint8_t *n[2] = {nr, ni};
  for (int i = 0; i < 2; ++i) {
    Field wide, q;
    ORXPXDZA(n[i], pn, wide, 63, shift, nullptr);
    ORXPXDDD(wide, 63, den, pd, q, 63);
    deliver_decimal(q, 63, qx - qy + shift, result, dr, i);
  }
}

// u*v + w*z (or u*v - w*z) for a division: 2p + 1 digits, 63 when p is 31
// (the sums always fit). Returns the precision of sum.
int division_sum(const uint8_t *u, const uint8_t *v, const uint8_t *w, const uint8_t *z, int p,
                 bool subtract, uint8_t *sum) {
  Field uv, wz;
  ORXPXDMD(u, p, v, p, uv, 2 * p);
  ORXPXDMD(w, p, z, p, wz, 2 * p);
  int pn = p == 31 ? 63 : 2 * p + 1;
  (subtract ? ORXPXDSD : ORXPXDAD)(uv, 2 * p, wz, 2 * p, sum, pn);
  return pn;
}

} // namespace

extern "C" {

void ORXPMVVA(const void *x, const PLI_DESCRIPTOR *dx, const void *y, const PLI_DESCRIPTOR *dy,
              void *result, const PLI_DESCRIPTOR *dr) {
  int p = working_precision(dx, dy);
  if (p == 0)
    return;
  Field xr, xi, yr, yi, re, im;
  prepare(x, dx, 0, p, xr);
  prepare(x, dx, 1, p, xi);
  prepare(y, dy, 0, p, yr);
  prepare(y, dy, 1, p, yi);
  int pr = sum_of_products(xr, yr, xi, yi, p, true, re);
  sum_of_products(xr, yi, xi, yr, p, false, im);
  int s = scale_of(dx) + scale_of(dy);
  deliver_unshifted(re, pr, s, result, dr, 0);
  deliver_unshifted(im, pr, s, result, dr, 1);
}

void ORXPMVVB(const void *x, const PLI_DESCRIPTOR *dx, const void *y, const PLI_DESCRIPTOR *dy,
              void *result, const PLI_DESCRIPTOR *dr) {
  int p = working_precision(dx, dy);
  if (p == 0)
    return;
  Field xr, xi, yr, yi, den, nr, ni;
  prepare(x, dx, 0, p, xr);
  prepare(x, dx, 1, p, xi);
  prepare(y, dy, 0, p, yr);
  prepare(y, dy, 1, p, yi);
  int pd = division_sum(yr, yr, yi, yi, p, false, den);
  int pn = division_sum(xr, yr, xi, yi, p, false, nr);
  division_sum(xi, yr, xr, yi, p, true, ni);
  quotients(nr, ni, pn, den, pd, dx->arith.precision, dy->arith.precision, scale_of(dx),
            scale_of(dy), result, dr);
}

void ORXPMVVC(const void *x, const PLI_DESCRIPTOR *dx, const void *y, const PLI_DESCRIPTOR *dy,
              void *result, const PLI_DESCRIPTOR *dr) {
  int p = working_precision(dx, dy);
  if (p == 0)
    return;
  Field xr, yr, yi, den, nr, ni;
  prepare(x, dx, 0, p, xr);
  prepare(y, dy, 0, p, yr);
  prepare(y, dy, 1, p, yi);
  int pd = division_sum(yr, yr, yi, yi, p, false, den);
  int pn = p == 31 ? 63 : 2 * p + 1;
  ORXPXDMD(xr, p, yr, p, nr, pn);
  ORXPXDMD(xr, p, yi, p, ni, pn);
  // NI = -(x * yi): the sign half replaced.
  uint8_t &sign = ni[packed_length(pn) - 1];
  sign = static_cast<uint8_t>((sign & 0xF0) | (negative_sign(sign & 0xF) ? 0xC : 0xD));
  quotients(nr, ni, pn, den, pd, dx->arith.precision, dy->arith.precision, scale_of(dx),
            scale_of(dy), result, dr);
}

void ORXPMVVD(const void *x, const PLI_DESCRIPTOR *dx, int32_t n, void *result,
              const PLI_DESCRIPTOR *dr) {
  // Both parts right-aligned, unconverted, in 31-digit fields.
  uint8_t xr[16] = {}, xi[16] = {}, re[16] = {}, im[16] = {};
  int len = packed_length(dx->arith.precision);
  std::memcpy(xr + 16 - len, decimal_part(x, dx, 0), static_cast<size_t>(len));
  std::memcpy(xi + 16 - len, decimal_part(x, dx, 1), static_cast<size_t>(len));
  re[15] = 0x1C;
  im[15] = 0x0C;
  for (int32_t i = 0; i < n; ++i) {
    Field a, b, c, d, sum, next_re;
    ORXPXDMD(re, 31, xr, 31, a, 62);
    ORXPXDMD(im, 31, xi, 31, b, 62);
    ORXPXDMD(re, 31, xi, 31, c, 62);
    ORXPXDMD(im, 31, xr, 31, d, 62);
    ORXPXDSD(a, 62, b, 62, sum, 63);
    narrow(sum, 63, next_re, 31);
    ORXPXDAD(c, 62, d, 62, sum, 63);
    narrow(sum, 63, im, 31);
    std::memcpy(re, next_re, 16);
  }
  // Taken to have the result's scale: only the precision changes.
  deliver_unshifted(re, 31, scale_of(dr), result, dr, 0);
  deliver_unshifted(im, 31, scale_of(dr), result, dr, 1);
}

} // extern "C"
