// FIXED BINARY to FIXED BINARY, FIXED BINARY to FLOAT and FLOAT to FIXED BINARY.
#include "internal.h"

#include <cmath>

namespace pli {

// Converts binary integers with a precision and a scale into one another, and to and from floating
// point. fixed_bin_bits widens a source to a 64-bit pattern and store_bits narrows a result again;
// both take the width from fixed_bin_size, so the three must agree. Integer to integer works on a
// separate sign and magnitude. The float directions pass through an extended temporary and
// ORXPCYFF, which does the change of floating format. The exported names come in pairs that share
// one body.
int fixed_bin_size(const PLI_DESCRIPTOR *d) {
  int p = d->arith.precision;
  if (d->arith.flags & PLI_FLAG_UNSIGNED)
    return p <= 8 ? 1 : p <= 16 ? 2 : p <= 32 ? 4 : 8;
  return p <= 7 ? 1 : p <= 15 ? 2 : p <= 31 ? 4 : 8;
}

// Raw bits of a FIXED BINARY value, sign-extended for signed forms.
uint64_t fixed_bin_bits(const void *value, const PLI_DESCRIPTOR *d) {
  int n = fixed_bin_size(d);
  const auto *p = static_cast<const uint8_t *>(value);
  uint64_t v = 0;
  bool big = d->arith.flags & PLI_FLAG_REVERSED;
  for (int i = 0; i < n; ++i) {
    uint8_t b = big ? p[i] : p[n - 1 - i];
    v = (v << 8) | b;
  }
  // The n < 8 test also avoids a shift by 64, which is undefined. A one-byte 0xFE has bit 7 set
  // and becomes 0xFFFFFFFFFFFFFFFE, that is -2.
  if (!(d->arith.flags & PLI_FLAG_UNSIGNED) && n < 8 && (v >> (8 * n - 1)) & 1)
    v |= ~uint64_t{0} << (8 * n);
  return v;
}

// Writes the low bytes of v at the width and byte order of d.
void store_bits(void *target, const PLI_DESCRIPTOR *d, uint64_t v) {
  int n = fixed_bin_size(d);
  auto *p = static_cast<uint8_t *>(target);
  bool big = d->arith.flags & PLI_FLAG_REVERSED;
  for (int i = 0; i < n; ++i) {
    // Higher bytes are dropped without a check, so range tests belong to the caller.
    uint8_t b = static_cast<uint8_t>(v >> (8 * i));
    if (big)
      p[n - 1 - i] = b;
    else
      p[i] = b;
  }
}

} // namespace pli

using namespace pli;

namespace {

constexpr PLI_DESCRIPTOR kExtendedTemp = {{PLI_TYPE_FLOAT, 0x12, 54, 0x80}};

void convert_fixed_bin(const void *source, const PLI_DESCRIPTOR *sd, void *target,
                       const PLI_DESCRIPTOR *td) {
  bool su = is_unsigned(sd);
  bool tu = is_unsigned(td);
  uint64_t bits = fixed_bin_bits(source, sd);
  // A stored integer stands for itself times 2^-scale, so k is the left shift that aligns the
  // scales. 12 at scale 2 is 3.0; going to scale 0 gives k = -2 and 12 >> 2 = 3.
  int k = scale_of(td) - scale_of(sd);
  // Sign and magnitude: a magnitude up to 2^64 - 1 holds every source and
  // target value, and shifting it truncates toward zero.
  bool negative = !su && static_cast<int64_t>(bits) < 0;
  // Negating as unsigned keeps the lowest 64-bit value defined: its magnitude is 2^63.
  uint64_t magnitude = negative ? uint64_t{0} - bits : bits;
  if (tu && negative) {
    ORXPERSI();
    negative = false;
    magnitude = 0;
  } else if (su && !tu && bits >= (uint64_t{1} << 63)) {
    // One right shift is taken early and k is raised to match, so the total shift stays the same.
    // With k >= 0 nothing brings bit 63 down, so the value cannot fit.
    if (k < 0) {
      magnitude >>= 1;
      ++k;
    } else {
      ORXPERSI();
      magnitude = 0;
    }
  }
  if (k > 0 && magnitude != 0) {
    uint64_t limit = tu ? UINT64_MAX : negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
    // The limit is shifted down instead of the magnitude up, so the test itself cannot overflow.
    // For a signed target and k = 60 the positive limit becomes 7, and a magnitude of 8 is
    // refused.
    if (k < 64 && magnitude <= limit >> k) {
      magnitude <<= k;
    } else {
      ORXPERSI();
      negative = false;
      magnitude = 0;
    }
  } else if (k < 0) {
    magnitude = -k >= 64 ? 0 : magnitude >> -k;
  }
  if (magnitude == 0)
    negative = false;
  int p = td->arith.precision;
  // The target holds -2^p (signed) .. 2^p - 1.
  bool fits = p >= 64 || (negative ? !tu && magnitude <= uint64_t{1} << p
                                   : magnitude <= (uint64_t{1} << p) - 1);
  // Unlike the branches above, which go on with zero, this one leaves the target unwritten.
  // Precision 15 accepts -32768 to 32767.
  if (!fits) {
    ORXPERSI();
    return;
  }
  store_bits(target, td, negative ? uint64_t{0} - magnitude : magnitude);
}

void fixed_bin_to_float(const void *source, const PLI_DESCRIPTOR *sd, void *target,
                        const PLI_DESCRIPTOR *td) {
  uint64_t bits = fixed_bin_bits(source, sd);
  long double x = is_unsigned(sd) ? static_cast<long double>(bits)
                                  : static_cast<long double>(static_cast<int64_t>(bits));
  x = std::ldexp(x, -scale_of(sd));
  uint8_t temp[16] = {};
  store_extended(temp, x);
  ORXPCYFF(temp, &kExtendedTemp, target, td);
}

uint64_t processor_integer(long double y) {
  // What the processor stores for a value outside the 64-bit range or a NaN.
  if (std::isnan(y) || y >= 0x1p63L || y < -0x1p63L)
    return uint64_t{1} << 63;
  return static_cast<uint64_t>(static_cast<int64_t>(y));
}

void float_to_fixed_bin(const void *source, const PLI_DESCRIPTOR *sd, void *target,
                        const PLI_DESCRIPTOR *td) {
  uint8_t temp[16] = {};
  ORXPCYFF(source, sd, temp, &kExtendedTemp);
  long double x = load_extended(temp);
  int p = td->arith.precision;
  int q = scale_of(td);
  // First magnitude that is too large, in units of the value: precision 15 with scale 2 gives 2^13
  // = 8192.
  long double bound = std::ldexp(1.0L, p - q);
  bool unsigned_target = is_unsigned(td);
  uint64_t bits;
  if (unsigned_target) {
    // Written as a negation so that a NaN is caught together with negative values.
    if (!(x >= 0)) {
      ORXPERSI();
      store_bits(target, td, 0);
      return;
    }
    if (x >= bound)
      ORXPERSI();
    // Subtracting 2^63 moves the unsigned range into the signed one, and the addition below wraps
    // it back modulo 2^64.
    long double z = std::floor(std::ldexp(x, q) - 0x1p63L);
    bits = processor_integer(z) + (uint64_t{1} << 63);
  } else {
    // The lower test allows one more unit because the value is truncated later: at precision 15,
    // scale 0, -32768.5 passes and becomes -32768, while -32769 signals.
    if (x >= bound || x <= -(bound + std::ldexp(1.0L, -q)))
      ORXPERSI();
    bits = processor_integer(std::trunc(std::ldexp(x, q)));
  }
  store_bits(target, td, bits);
}

} // namespace

extern "C" {

void ORXPCYXX(const void *s, const PLI_DESCRIPTOR *sd, void *t, const PLI_DESCRIPTOR *td) {
  convert_fixed_bin(s, sd, t, td);
}
void ORXPHYXX(const void *s, const PLI_DESCRIPTOR *sd, void *t, const PLI_DESCRIPTOR *td) {
  convert_fixed_bin(s, sd, t, td);
}
void ORXPCNF(const void *s, const PLI_DESCRIPTOR *sd, void *t, const PLI_DESCRIPTOR *td) {
  fixed_bin_to_float(s, sd, t, td);
}
void ORXPHNF(const void *s, const PLI_DESCRIPTOR *sd, void *t, const PLI_DESCRIPTOR *td) {
  fixed_bin_to_float(s, sd, t, td);
}
void ORXPCEFX(const void *s, const PLI_DESCRIPTOR *sd, void *t, const PLI_DESCRIPTOR *td) {
  float_to_fixed_bin(s, sd, t, td);
}
void ORXPHEFX(const void *s, const PLI_DESCRIPTOR *sd, void *t, const PLI_DESCRIPTOR *td) {
  float_to_fixed_bin(s, sd, t, td);
}

} // extern "C"
