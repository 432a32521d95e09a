// COMPLEX FIXED BINARY multiply, divide and power, computed in extended
// floating point and stored as integers scaled to the result; ABS of a
// complex value with 32-bit parts.
#include "internal.h"

#include <cmath>

using namespace pli;

namespace {

using LD = long double;

LD read_part(const void *value, const PLI_DESCRIPTOR *d, int index) {
  const auto *p = static_cast<const uint8_t *>(value) + index * fixed_bin_size(d);
  uint64_t bits = fixed_bin_bits(p, d);
  if (d->arith.flags & PLI_FLAG_UNSIGNED)
    return static_cast<LD>(bits);
  return static_cast<LD>(static_cast<int64_t>(bits));
}

// v times 2^k, rounded to long after each doubling or halving (past 2200
// steps every value has overflowed or reached zero).
double scale_by(double v, int64_t k) {
  k = k > 2200 ? 2200 : k < -2200 ? -2200 : k;
  for (; k > 0; --k)
    v = v * 2;
  for (; k < 0; ++k)
    v = v * 0.5;
  return v;
}

// Truncated toward zero; outside the 64-bit range -2^63.
int64_t to_integer(double v) {
  if (!(v >= -0x1p63 && v < 0x1p63))
    return INT64_MIN;
  return static_cast<int64_t>(v);
}

void store_part(void *result, const PLI_DESCRIPTOR *d, int index, LD v, int64_t k) {
  auto *p = static_cast<uint8_t *>(result) + index * fixed_bin_size(d);
  double scaled = scale_by(static_cast<double>(v), k);
  store_bits(p, d, static_cast<uint64_t>(to_integer(scaled)));
}

void store(void *result, const PLI_DESCRIPTOR *d, LD re, LD im, int64_t k) {
  store_part(result, d, 0, re, k);
  store_part(result, d, 1, im, k);
}

// x / y with y = c + di; x real when b is not read (complex_x false).
void divide(const void *x, const PLI_DESCRIPTOR *dx, bool complex_x, const void *y,
            const PLI_DESCRIPTOR *dy, void *result, const PLI_DESCRIPTOR *dr) {
  LD a = read_part(x, dx, 0), b = complex_x ? read_part(x, dx, 1) : 0;
  LD c = read_part(y, dy, 0), d = read_part(y, dy, 1);
  LD den = d * d + c * c;
  if (den == 0)
    ORXPERZD();
  int qx = scale_of(dx), qy = scale_of(dy), qr = scale_of(dr), px = dx->arith.precision;
  int k = 0;
  if (!((qx == 0 && qy == 0) || px == 31)) {
    // x gets 31 - px fraction bits before the division.
    a = scale_by(static_cast<double>(a), 31 - px);
    b = scale_by(static_cast<double>(b), 31 - px);
    k = qr + qy - qx + px - 31;
  }
  if (complex_x)
    store(result, dr, (a * c + b * d) / den, (b * c - a * d) / den, k);
  else
    store(result, dr, a * c / den, -(a * d) / den, k);
}

} // namespace

extern "C" {

void ORXPMVUA(const void *x, const PLI_DESCRIPTOR *dx, const void *y, const PLI_DESCRIPTOR *dy,
              void *result, const PLI_DESCRIPTOR *dr) {
  LD a = read_part(x, dx, 0), b = read_part(x, dx, 1);
  LD c = read_part(y, dy, 0), d = read_part(y, dy, 1);
  store(result, dr, a * c - b * d, a * d + b * c, scale_of(dr) - scale_of(dx) - scale_of(dy));
}

void ORXPMVUB(const void *x, const PLI_DESCRIPTOR *dx, const void *y, const PLI_DESCRIPTOR *dy,
              void *result, const PLI_DESCRIPTOR *dr) {
  divide(x, dx, true, y, dy, result, dr);
}

void ORXPMVUC(const void *x, const PLI_DESCRIPTOR *dx, const void *y, const PLI_DESCRIPTOR *dy,
              void *result, const PLI_DESCRIPTOR *dr) {
  divide(x, dx, false, y, dy, result, dr);
}

void ORXPMVUD(const void *x, const PLI_DESCRIPTOR *dx, int32_t n, void *result,
              const PLI_DESCRIPTOR *dr) {
  LD a = read_part(x, dx, 0), b = read_part(x, dx, 1);
  LD re = 1, im = 0;
  for (int32_t i = 0; i < n; ++i) {
    LD next = re * a - im * b;
    im = re * b + im * a;
    re = next;
  }
  int64_t k = static_cast<int64_t>(scale_of(dr)) - static_cast<int64_t>(scale_of(dx)) * n;
  store(result, dr, re, im, k);
}

int32_t ORXPMRUA(int32_t a, int32_t b) {
  double ra = a, rb = b;
  double v =
      static_cast<double>(std::sqrt(static_cast<LD>(ra) * ra + static_cast<LD>(rb) * rb) + 0.5L);
  if (v > 2147483647.0) {
    ORXPERFO();
    v = 0;
  }
  return static_cast<int32_t>(v);
}

} // extern "C"
