// FLOAT to FLOAT among the IEEE short, long and extended formats and the
// hexadecimal short, long and extended formats.
#include "internal.h"

#include <cfenv>
#include <cmath>
#include <limits>

namespace pli {

// Converts floating-point values among three IEEE widths and three hexadecimal widths.
// convert_float handles one or both parts of a value, and convert_part copies bytes for
// hexadecimal to hexadecimal and otherwise goes through long double. Narrowing to an IEEE short or
// long raises overflow or underflow through ORXPERRC, while write_hex clamps or clears
// out-of-range values without a signal. float_size gives the bytes a value uses and part_size the
// distance between the two parts of a complex one.
int float_size(const PLI_DESCRIPTOR *d) {
  uint8_t f = d->arith.flags;
  if (f & PLI_FLAG_HEX)
    return (f & PLI_FLAG_EXTENDED) ? 16 : (f & PLI_FLAG_LONG) ? 8 : 4;
  return (f & PLI_FLAG_EXTENDED) ? 10 : (f & PLI_FLAG_LONG) ? 8 : 4;
}

long double load_extended(const void *source) {
  long double v = 0;
  // Ten bytes carry the value; clearing the object first gives its padding a fixed content.
  std::memset(&v, 0, sizeof v);
  std::memcpy(&v, source, 10);
  return v;
}

// Leaves bytes 10 to 15 of a 16-byte slot as they were, so a caller that needs them defined clears
// the slot beforehand.
void store_extended(void *target, long double v) { std::memcpy(target, &v, 10); }

long double load_ieee(const void *value, const PLI_DESCRIPTOR *d) {
  uint8_t f = d->arith.flags;
  if (f & PLI_FLAG_EXTENDED)
    return load_extended(value);
  if (f & PLI_FLAG_LONG) {
    double x;
    std::memcpy(&x, value, 8);
    return x;
  }
  float x;
  std::memcpy(&x, value, 4);
  return x;
}

namespace {

// V in the format T with the processor's exceptions masked, as its masked
// response gives it: a program that unmasked them takes no trap here, the
// condition is raised by the caller.
template <class T> T narrowed(long double v) {
  std::fenv_t held;
  std::feholdexcept(&held);
  // volatile keeps the conversion between the two environment calls; moved outside them it could
  // trap or leave exception flags behind.
  volatile T x = static_cast<T>(v);
  std::fesetenv(&held);
  return x;
}

template <class T> void store_narrowed(void *target, long double v) {
  const T x = narrowed<T>(v);
  // An infinite source is copied without a condition; only a finite one that turns infinite
  // overflows. A nonzero value whose result is zero or subnormal underflows, as 1e-40 does in a
  // float.
  if (std::isfinite(v) && std::isinf(x))
    ORXPERRC(PLI_OVERFLOW, 6, 32);
  else if (std::isfinite(v) && v != 0 && std::fabs(x) < std::numeric_limits<T>::min())
    ORXPERRC(PLI_UNDERFLOW, 7, 32);
  std::memcpy(target, &x, sizeof x);
}

} // namespace

// nonzero tells that the true result is not zero, so that an r of zero can be recognised as an
// underflow.
void check_extended_range(long double r, bool nonzero) {
  if (std::isinf(r))
    ORXPERRC(PLI_OVERFLOW, 6, 32);
  else if ((r != 0 && std::fabs(r) < std::numeric_limits<long double>::min()) ||
           (r == 0 && nonzero))
    ORXPERRC(PLI_UNDERFLOW, 7, 32);
}

void store_ieee(void *target, const PLI_DESCRIPTOR *d, long double v) {
  uint8_t f = d->arith.flags;
  if (f & PLI_FLAG_EXTENDED)
    store_extended(target, v);
  else if (f & PLI_FLAG_LONG)
    store_narrowed<double>(target, v);
  else
    store_narrowed<float>(target, v);
}

int part_size(const PLI_DESCRIPTOR *d) {
  int n = float_size(d);
  // An extended part uses ten bytes but takes a 16-byte slot, so the second part starts at offset
  // 16.
  return n == 10 ? 16 : n;
}

} // namespace pli

using namespace pli;

namespace {

uint64_t fraction_bytes(const uint8_t *p, int count) {
  uint64_t f = 0;
  for (int i = 0; i < count; ++i)
    f = (f << 8) | p[i];
  return f;
}

long double read_hex(const uint8_t *p, int width) {
  bool negative = (p[0] & 0x80) != 0;
  int exp = (p[0] & 0x7F) - 64;
  long double v;
  if (width == 4) {
    // The exponent counts powers of 16 and the fraction has 24 bits. Bytes 41 10 00 00 give exp =
    // 1 and a fraction of 2^20, scaled by 2^(4 - 24), which is 1.0.
    v = std::ldexp(static_cast<long double>(fraction_bytes(p + 1, 3)), 4 * exp - 24);
  } else {
    v = std::ldexp(static_cast<long double>(fraction_bytes(p + 1, 7)), 4 * exp - 56);
    // The second half continues the fraction 14 hexadecimal digits further down. Its own leading
    // byte p[8] is skipped and the first exponent is used.
    if (width == 16)
      v += std::ldexp(static_cast<long double>(fraction_bytes(p + 9, 7)), 4 * exp - 112);
  }
  return negative ? -v : v;
}

void put_fraction(uint8_t *p, uint64_t f, int count) {
  for (int i = count - 1; i >= 0; --i) {
    p[i] = static_cast<uint8_t>(f & 0xFF);
    f >>= 8;
  }
}

// Division truncates toward zero, so the two signs need different forms: 5 gives 2 and -5 gives
// -1.
int ceil_div4(int e) { return e >= 0 ? (e + 3) / 4 : -((-e) / 4); }

void write_hex(long double v, uint8_t *p, int width) {
  std::memset(p, 0, width);
  if (std::isnan(v))
    return;
  bool negative = std::signbit(v);
  long double m = std::fabs(v);
  // Magnitudes not above 16^-66 are written as zero.
  if (m <= std::ldexp(1.0L, -264))
    return;
  uint8_t sign = negative ? 0x80 : 0;
  // h is the power of 16 that brings m into the range noted below. Infinity gets 64, and 64 + 64 =
  // 128 sends it into the branch for values that are too large.
  int h = std::isinf(m) ? 64 : ceil_div4(ORXPMQEX(m));
  if (h + 64 > 127) {
    // Beyond the hexadecimal range: the largest magnitude of the sign.
    std::memset(p, 0xFF, width);
    p[0] = sign | 0x7F;
    if (width == 16)
      p[8] = static_cast<uint8_t>(sign | ((0x7F - 14) & 0x7F));
    return;
  }
  if (h + 64 < 0)
    return;
  long double f = std::ldexp(m, -4 * h); // in [1/16, 1)
  // Fraction digits by truncation: 24 bits, then 32 bits at a time.
  uint64_t bits[4];
  int widths[4] = {24, 32, 32, 24};
  // Scaling by a power of two and removing the whole part lose no bits, so the 112 fraction bits,
  // 28 hexadecimal digits, come out without rounding.
  for (int i = 0; i < 4; ++i) {
    f = std::ldexp(f, widths[i]);
    long double whole = std::floor(f);
    bits[i] = static_cast<uint64_t>(whole);
    f -= whole;
  }
  uint8_t head = static_cast<uint8_t>(sign | (h + 64));
  p[0] = head;
  if (width == 4) {
    put_fraction(p + 1, bits[0], 3);
    return;
  }
  put_fraction(p + 1, (bits[0] << 32) | bits[1], 7);
  if (width == 16) {
    // The second half's exponent is 14 lower, one for each digit in the first half, and wraps
    // modulo 128 when that falls below zero.
    p[8] = static_cast<uint8_t>(sign | ((h + 64 - 14) & 0x7F));
    put_fraction(p + 9, (bits[2] << 24) | bits[3], 7);
  }
}

void convert_part(const uint8_t *s, const PLI_DESCRIPTOR *sd, uint8_t *t,
                  const PLI_DESCRIPTOR *td) {
  bool shex = sd->arith.flags & PLI_FLAG_HEX;
  bool thex = td->arith.flags & PLI_FLAG_HEX;
  int ws = float_size(sd);
  int wt = float_size(td);
  // Narrowing simply drops the low fraction bytes, with no rounding. The local buffer lets source
  // and target overlap.
  if (shex && thex) {
    uint8_t buf[16];
    std::memcpy(buf, s, ws);
    if (wt > ws) {
      std::memset(buf + ws, 0, 16 - ws);
      // A widened value needs a leading byte for its new second half: same sign, exponent 14
      // lower.
      if (wt == 16)
        buf[8] = static_cast<uint8_t>((s[0] & 0x80) | (((s[0] & 0x7F) - 14) & 0x7F));
    }
    std::memcpy(t, buf, wt);
    return;
  }
  long double v = shex ? read_hex(s, ws) : load_ieee(s, sd);
  if (!thex) {
    store_ieee(t, td, v);
    return;
  }
  // An extended source is rounded to double before write_hex truncates it, which can give other
  // last digits than truncating the extended value directly.
  if (!shex && ws == 10 && wt != 16)
    v = static_cast<double>(v);
  write_hex(v, t, wt);
}

void convert_float(const void *source, const PLI_DESCRIPTOR *sd, void *target,
                   const PLI_DESCRIPTOR *td) {
  const auto *s = static_cast<const uint8_t *>(source);
  auto *t = static_cast<uint8_t *>(target);
  convert_part(s, sd, t, td);
  // A real target takes the first part of a complex source and ignores the second; below, a
  // complex target with a real source gets a zero second part.
  if (!(td->arith.flags & PLI_FLAG_COMPLEX))
    return;
  uint8_t *ti = t + part_size(td);
  if (sd->arith.flags & PLI_FLAG_COMPLEX) {
    convert_part(s + part_size(sd), sd, ti, td);
    return;
  }
  std::memset(ti, 0, float_size(td));
}

} // namespace

extern "C" {

void ORXPCYFF(const void *source, const PLI_DESCRIPTOR *sd, void *target,
              const PLI_DESCRIPTOR *td) {
  convert_float(source, sd, target, td);
}

void ORXPHYFF(const void *source, const PLI_DESCRIPTOR *sd, void *target,
              const PLI_DESCRIPTOR *td) {
  convert_float(source, sd, target, td);
}

} // extern "C"
