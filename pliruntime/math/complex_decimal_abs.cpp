// ABS of a COMPLEX FIXED DECIMAL value in packed decimal with 30 places:
// max * sqrt(1 + (min / max)^2) with four Newton steps, every step truncated.
#include "internal.h"

namespace {

constexpr uint8_t kFlags = PLI_FLAG_DECIMAL | PLI_FLAG_NO_SIZE;
constexpr PLI_DESCRIPTOR kInteger = {{PLI_TYPE_FIXED_DEC, kFlags, 31, 128}};
constexpr PLI_DESCRIPTOR kScale30 = {{PLI_TYPE_FIXED_DEC, kFlags, 31, 128 + 30}};
constexpr PLI_DESCRIPTOR kScale32 = {{PLI_TYPE_FIXED_DEC, kFlags, 63, 128 + 32}};
constexpr PLI_DESCRIPTOR kScale60 = {{PLI_TYPE_FIXED_DEC, kFlags, 63, 128 + 60}};
constexpr PLI_DESCRIPTOR kScale62 = {{PLI_TYPE_FIXED_DEC, kFlags, 63, 128 + 62}};

using Field = uint8_t[33];

void fixedoverflow() { ORXPERFO(); }
void silent() { ORXPEFWT(); }

// 10^30 and 10^60 (one at scale 30 and 60), 0.25 at scale 30, 2.
struct Constants {
  uint8_t one30[16] = {0x10};
  uint8_t one60[31] = {0x10};
  uint8_t quarter30[16] = {0x02, 0x50};
  uint8_t two[1] = {0x2C};
  Constants() {
    one30[15] = 0x0C;
    one60[30] = 0x0C;
    quarter30[15] = 0x0C;
  }
};
const Constants kConst;

bool all_zero(const uint8_t *field16) {
  for (int i = 0; i < 15; ++i)
    if (field16[i] != 0)
      return false;
  return (field16[15] & 0xF0) == 0;
}

// Converts between the working descriptors.
void convert(const void *from, const PLI_DESCRIPTOR &df, void *to, const PLI_DESCRIPTOR &dt) {
  ORXPCKDD(from, &df, to, &dt);
}

// The integer modulus of a + bi (31-digit non-negative integers, not both
// zero) into result; false after FIXEDOVERFLOW when it needs 32 digits.
bool decimal_modulus(const uint8_t *a, const uint8_t *b, uint8_t *result) {
  bool a_max = ORXPZXDC(a, &kInteger, b, &kInteger) >= 0;
  const uint8_t *max = a_max ? a : b, *min = a_max ? b : a;
  Field wide, q, r, rr, z, zw, d, x, y, g, s, t;
  // r = min / max at scale 30.
  ORXPXDZA(min, 31, wide, 61, 30, nullptr);
  ORXPXDDD(wide, 61, max, 31, q, 61);
  ORXPXDZA(q, 61, r, 31, 0, silent);
  // z = 1 + r^2 at scale 30.
  ORXPXDMD(r, 31, r, 31, rr, 62);
  ORXPXDAD(rr, 62, kConst.one60, 61, wide, 64);
  ORXPXDZA(wide, 64, t, 63, 0, fixedoverflow);
  convert(t, kScale60, z, kScale30);
  // g = z / (1 + z) + (1 + z) / 4 at scale 62.
  ORXPXDZA(z, 31, zw, 63, 32, nullptr);
  ORXPXDAD(kConst.one30, 31, z, 31, d, 32);
  ORXPXDDD(zw, 63, d, 32, q, 63);
  convert(q, kScale32, x, kScale62);
  ORXPXDMD(kConst.quarter30, 31, d, 32, wide, 64);
  ORXPXDZA(wide, 64, t, 63, 0, fixedoverflow);
  convert(t, kScale60, y, kScale62);
  ORXPXDAD(x, 63, y, 63, wide, 64);
  ORXPXDZA(wide, 64, g, 63, 0, fixedoverflow);
  for (int step = 0; step < 4; ++step) {
    Field gs, q30, q62;
    convert(g, kScale62, gs, kScale30);
    ORXPXDDD(zw, 63, gs, 31, q, 63);
    convert(q, kScale32, q30, kScale30);
    convert(q30, kScale30, q62, kScale62);
    ORXPXDAD(q62, 63, g, 63, wide, 64);
    ORXPXDZA(wide, 64, s, 63, 0, fixedoverflow);
    ORXPXDDD(s, 63, kConst.two, 1, g, 63);
  }
  convert(g, kScale62, s, kScale30);
  // max * s, its integer part; 32 digits do not fit.
  ORXPXDMD(max, 31, s, 31, wide, 62);
  ORXPXDZA(wide, 62, t, 63, -30, nullptr);
  for (int i = 0; i < 16; ++i)
    if (t[i] != 0) {
      ORXPERFO();
      return false;
    }
  std::memcpy(result, t + 16, 16);
  return true;
}

} // namespace

extern "C" {

void ORXPMRVA(const void *x, const PLI_DESCRIPTOR *dx, void *result, const PLI_DESCRIPTOR *dr) {
  int n = (dx->arith.precision + 2) / 2;
  uint8_t a[16] = {}, b[16] = {}, modulus[16] = {};
  const auto *p = static_cast<const uint8_t *>(x);
  std::memcpy(a + 16 - n, p, static_cast<size_t>(n));
  std::memcpy(b + 16 - n, p + n, static_cast<size_t>(n));
  modulus[15] = 0x0C;
  if (!(all_zero(a) && all_zero(b))) {
    a[15] = static_cast<uint8_t>((a[15] & 0xF0) | 0x0C);
    b[15] = static_cast<uint8_t>((b[15] & 0xF0) | 0x0C);
    if (!decimal_modulus(a, b, modulus))
      return;
  }
  // Taken to have the scale of x: only the precision changes.
  PLI_DESCRIPTOR from = *dr;
  from.arith.flags = static_cast<uint8_t>(from.arith.flags & ~PLI_FLAG_COMPLEX);
  from.arith.precision = 31;
  PLI_DESCRIPTOR to = *dr;
  to.arith.flags = from.arith.flags;
  ORXPCKDD(modulus, &from, result, &to);
}

} // extern "C"
