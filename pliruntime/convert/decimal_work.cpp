// Decimal digit strings, packed work values, extended floats and FIXED DECIMAL.
#include "internal.h"

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

using namespace pli;

namespace {

// Lets one routine serve both character sets; digit values need no entry of their own because
// their low four bits are the same in both.
struct CharSet {
  char plus, minus, point, zero;
};
constexpr CharSet kAscii{'+', '-', '.', '0'};
constexpr CharSet kEbcdic{'\x4E', '\x60', '\x4B', '\xF0'};

// Entry i is 10 to the power i. Together with kBigPowers it lets power_of_ten build large powers
// with one multiplication.
constexpr long double kSmallPowers[64] = {
    1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,  1e10L, 1e11L, 1e12L,
    1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L, 1e20L, 1e21L, 1e22L, 1e23L, 1e24L, 1e25L,
    1e26L, 1e27L, 1e28L, 1e29L, 1e30L, 1e31L, 1e32L, 1e33L, 1e34L, 1e35L, 1e36L, 1e37L, 1e38L,
    1e39L, 1e40L, 1e41L, 1e42L, 1e43L, 1e44L, 1e45L, 1e46L, 1e47L, 1e48L, 1e49L, 1e50L, 1e51L,
    1e52L, 1e53L, 1e54L, 1e55L, 1e56L, 1e57L, 1e58L, 1e59L, 1e60L, 1e61L, 1e62L, 1e63L};

// Entry i is 10 to the power 64 * i, so the last index, 77, stands for 4928.
constexpr long double kBigPowers[78] = {
    1e0L,    1e64L,   1e128L,  1e192L,  1e256L,  1e320L,  1e384L,  1e448L,  1e512L,  1e576L,
    1e640L,  1e704L,  1e768L,  1e832L,  1e896L,  1e960L,  1e1024L, 1e1088L, 1e1152L, 1e1216L,
    1e1280L, 1e1344L, 1e1408L, 1e1472L, 1e1536L, 1e1600L, 1e1664L, 1e1728L, 1e1792L, 1e1856L,
    1e1920L, 1e1984L, 1e2048L, 1e2112L, 1e2176L, 1e2240L, 1e2304L, 1e2368L, 1e2432L, 1e2496L,
    1e2560L, 1e2624L, 1e2688L, 1e2752L, 1e2816L, 1e2880L, 1e2944L, 1e3008L, 1e3072L, 1e3136L,
    1e3200L, 1e3264L, 1e3328L, 1e3392L, 1e3456L, 1e3520L, 1e3584L, 1e3648L, 1e3712L, 1e3776L,
    1e3840L, 1e3904L, 1e3968L, 1e4032L, 1e4096L, 1e4160L, 1e4224L, 1e4288L, 1e4352L, 1e4416L,
    1e4480L, 1e4544L, 1e4608L, 1e4672L, 1e4736L, 1e4800L, 1e4864L, 1e4928L};

constexpr long double kLargestExtended = 1.18973149535723176502e4932L;

// Splits n into a multiple of 64 and a remainder: 100 is entry 1 of the big table times entry 36
// of the small one. Powers above 4932 are clamped to the largest finite value instead of becoming
// infinite.
long double power_of_ten(int32_t n) {
  if (n >= 0 && n < 64)
    return kSmallPowers[n];
  if (n >= 64) {
    if (n > 4932)
      return kLargestExtended;
    return kBigPowers[n / 64] * kSmallPowers[n % 64];
  }
  if (n >= -63)
    return 1.0L / kSmallPowers[-n];
  // This bound also protects the table: 4991 / 64 is 77, the last entry, while 4992 would index
  // past it.
  if (n < -4991)
    return 0.0L;
  int m = -n;
  // Here the product of the two entries would overflow, so the divisions are done one after the
  // other.
  if (m > 4932)
    return 1.0L / kBigPowers[m / 64] / kSmallPowers[m % 64];
  return 1.0L / (kBigPowers[m / 64] * kSmallPowers[m % 64]);
}

void digits_to_fixed_dec(const char *s, int32_t length, int32_t exponent, const PLI_DESCRIPTOR *td,
                         void *target, const CharSet &cs) {
  // Only the low 15 bits of the length are used.
  int len = length & 0x7FFF;
  int p = td->arith.precision;
  int q = scale_of(td);
  // Digits are left-aligned here and stored as ASCII whatever the source set, padded on the right
  // with zeros.
  char field[32];
  std::memset(field, '0', sizeof field);
  bool negative = false;
  int count = 0;
  int before_point = -1;
  for (int i = 0; i < len; ++i) {
    char c = s[i];
    if (i == 0 && (c == cs.plus || c == cs.minus)) {
      negative = c == cs.minus;
      continue;
    }
    if (c == cs.point) {
      if (before_point < 0)
        before_point = count;
      continue;
    }
    // Digits past the 32nd are not stored but still counted, because the count places the decimal
    // point when none is written.
    if (count < 32)
      field[count] = static_cast<char>('0' + (c & 0x0F));
    ++count;
  }
  int i_digits = before_point < 0 ? count : before_point;
  // Distance to move the digits left so that work[31] is the last digit at scale q. For 12.5 with
  // q 2 and exponent 0 it is -28, which leaves 1250 at the right end.
  long shift = static_cast<long>(q) + i_digits - 32 + exponent;
  bool overflow = false;
  char work[32];
  std::memset(work, '0', sizeof work);
  if (shift >= 0) {
    for (int k = 0; k < 32; ++k) {
      long from = k + shift;
      // A nonzero digit pushed out on the left is an overflow, whereas digits pushed out on the
      // right are simply truncated.
      if (k < shift && k < 32 && field[k] != '0')
        overflow = true;
      if (from < 32)
        work[k] = field[from];
    }
    for (long k = 0; k < shift && k < 32; ++k)
      if (field[k] != '0')
        overflow = true;
  } else {
    long r = -shift;
    for (int k = 0; k < 32; ++k) {
      long from = k - r;
      if (from >= 0)
        work[k] = field[from];
    }
  }
  // Digits above the target precision must be zero as well.
  if (p < 32)
    for (int k = 0; k < 32 - p; ++k)
      if (work[k] != '0')
        overflow = true;
  if (overflow) {
    if (!(td->arith.flags & PLI_FLAG_NO_SIZE))
      ORXPERRC(PLI_SIZE, 4, 32);
    // After SIZE, or when the flag suppresses it, the low p digits are kept and the rest cleared.
    for (int k = 0; k < 32 - p && k < 32; ++k)
      work[k] = '0';
  }
  bool zero = true;
  for (char c : work)
    if (c != '0')
      zero = false;
  // Pack the last 31 digits into 16 bytes; the target takes the last p/2 + 1.
  uint8_t packed[16];
  Digits d;
  // Digits holds the least significant digit first, the reverse of work. 31 digits and the sign
  // fill the 16 bytes exactly.
  d.n = 31;
  for (int k = 0; k < 31; ++k)
    d.d[k] = static_cast<uint8_t>(work[31 - k] - '0');
  // A value that is zero after truncation gets the plus sign, even if the source had a minus.
  digits_to_packed(d, packed, 16, negative && !zero ? 0xD : 0xC);
  int tl = packed_length(p);
  if (tl > 16)
    tl = 16;
  std::memcpy(target, packed + 16 - tl, tl);
}

// Reads a sign and 34 digits, most significant first, with no point. The bytes are stored in
// reverse, so sd[33] and sd[34] end up in digits[0]; exponent belongs to the last digit.
void digits_to_bcd(const char *sd, int32_t exponent, PLI_BCD_WORK *w, const CharSet &cs) {
  w->sign = sd[0] == cs.minus ? 0x80 : 0;
  for (int k = 1; k <= 17; ++k) {
    uint8_t hi = sd[2 * k - 1] & 0x0F;
    uint8_t lo = sd[2 * k] & 0x0F;
    w->digits[17 - k] = static_cast<uint8_t>((hi << 4) | lo);
  }
  w->exponent = exponent;
}

int32_t bcd_to_float(const PLI_BCD_WORK *w, long double *result) {
  // Trailing zero digits move into the exponent, so that a value of up to 19
  // significant digits is summed exactly and rounded only once when scaled.
  uint8_t digit[34];
  // Spreads the bytes into single digits, least significant first, so index i has weight 10 to the
  // power i.
  for (int i = 0; i < 17; ++i) {
    digit[2 * i] = w->digits[i] & 0xF;
    digit[2 * i + 1] = w->digits[i] >> 4;
  }
  int low = 0;
  while (low < 34 && digit[low] == 0)
    ++low;
  if (low == 34) {
    *result = 0;
    return 0;
  }
  int high = 33;
  // Stops without a bounds test, because the all-zero case has already returned.
  while (digit[high] == 0)
    --high;
  long double sum = 0;
  // Up to 19 digits fit in 64 bits, so the integer sum is exact; longer values are summed in
  // floating point.
  if (high - low < 19) {
    uint64_t v = 0;
    for (int i = high; i >= low; --i)
      v = v * 10 + digit[i];
    sum = static_cast<long double>(v);
  } else {
    long double place = 1;
    for (int i = low; i <= high; ++i) {
      sum += digit[i] * place;
      place *= 10;
    }
  }
  if (w->sign & 0x80)
    sum = -sum;
  int c = w->exponent + low;
  if (c >= 0) {
    sum *= power_of_ten(c);
  } else {
    int t = high - low;
    // Close to the lower limit a single divisor could exceed the range of power_of_ten, although
    // the quotient is still representable. The division is therefore split: with -c 4960 and t 10,
    // 78 divisions by 1e63 leave 36, then 1e36 and 1e10 follow.
    if (t < -c && -c > 4900) {
      int remaining = -c - t;
      while (remaining >= 64) {
        sum /= kSmallPowers[63];
        remaining -= 63;
      }
      sum /= power_of_ten(remaining);
      sum /= power_of_ten(t);
    } else {
      sum /= power_of_ten(-c);
    }
  }
  *result = sum;
  return 0;
}

// 18 significant digits of |x| rounded half up, from its exact expansion.
void float_to_bcd(const long double *value, PLI_BCD_WORK *w) {
  // Zero and NaN return with this cleared value, while an infinity continues as the largest finite
  // number with its sign.
  std::memset(w, 0, sizeof *w);
  long double x = *value;
  if (!(x == x) || x == 0 || std::isinf(x)) {
    if (std::isinf(x)) {
      w->sign = std::signbit(x) ? 0x80 : 0;
      x = kLargestExtended;
    } else {
      return;
    }
  }
  if (x < 0) {
    w->sign = 0x80;
    x = -x;
  }
  char text[48];
  int saved = std::fegetround();
  // Truncating here avoids rounding twice: a 19th digit of 4 followed by 6 would otherwise print
  // as 5 and then round up. The caller's rounding mode is restored straight afterwards.
  std::fesetround(FE_TOWARDZERO);
  std::snprintf(text, sizeof text, "%.18Le", x);
  std::fesetround(saved);
  // text: d.dddddddddddddddddde+X (19 digits)
  char digits[19];
  digits[0] = text[0];
  std::memcpy(digits + 1, text + 2, 18);
  // One digit, the point, 18 digits and the letter e take 21 characters, so the signed exponent
  // starts at index 21.
  int e = std::atoi(text + 21);
  bool up = digits[18] >= '5';
  if (up) {
    // Carries through trailing nines. If all 18 are nines, the digits become 1 followed by zeros
    // and the exponent goes up by one.
    int k = 17;
    while (k >= 0 && digits[k] == '9')
      digits[k--] = '0';
    if (k >= 0) {
      ++digits[k];
    } else {
      digits[0] = '1';
      ++e;
    }
  }
  // Fills the top nine bytes only; the lower eight stay zero from the memset.
  for (int k = 0; k < 18; k += 2)
    w->digits[16 - k / 2] = static_cast<uint8_t>(((digits[k] - '0') << 4) | (digits[k + 1] - '0'));
  // The leading digit sits at weight 33 in the work value, so 1.5 is stored as 15 followed by
  // zeros with exponent -33.
  w->exponent = e - 33;
}

void bcd_to_fixed_dec(const PLI_BCD_WORK *w, void *target, const PLI_DESCRIPTOR *td) {
  int p = td->arith.precision;
  int q = scale_of(td);
  Digits value;
  value.n = 34;
  for (int i = 0; i < 17; ++i) {
    value.d[2 * i] = w->digits[i] & 0xF;
    value.d[2 * i + 1] = w->digits[i] >> 4;
  }
  bool nonzero = !digits_zero(value);
  // Number of places between the work value's last digit and the target's last digit.
  long shift = static_cast<long>(w->exponent) + q;
  Digits shifted;
  bool overflow = false;
  if (shift >= 0) {
    // More zeros than Digits can hold would be needed, so a nonzero value must overflow; zero
    // passes through as no digits.
    long room = kMaxDigits - 34;
    if (shift > room) {
      overflow = nonzero;
      shifted.n = 0;
    } else {
      shifted.n = 0;
      for (long k = 0; k < shift; ++k)
        shifted.d[shifted.n++] = 0;
      for (int k = 0; k < 34; ++k)
        shifted.d[shifted.n++] = value.d[k];
    }
  } else {
    shifted.n = 0;
    // Drops the digits below the target scale without rounding: 125 with exponent -2 and q 1
    // becomes 12, that is 1.2.
    for (long k = -shift; k < 34; ++k)
      shifted.d[shifted.n++] = value.d[k];
  }
  // Index k has weight 10 to the power k, so anything nonzero from index p upward does not fit.
  for (int k = p; k < shifted.n; ++k)
    if (shifted.d[k] != 0)
      overflow = true;
  if (overflow) {
    if (!(td->arith.flags & PLI_FLAG_NO_SIZE))
      ORXPERRC(PLI_SIZE, 4, 32);
    if (shifted.n > p)
      shifted.n = p;
  }
  if (shifted.n > p)
    shifted.n = p;
  digits_to_packed(shifted, static_cast<uint8_t *>(target), packed_length(p),
                   (w->sign & 0x80) ? 0xD : 0xC);
}

// Goes through the BCD work value, so the digits carry that routine's rounding to 18 places and
// the exponent refers to the last unpacked digit.
void float_to_digits(const void *value, const PLI_DESCRIPTOR *d, char *out, int32_t *exponent,
                     bool ebcdic) {
  long double x = load_ieee(value, d);
  PLI_BCD_WORK w;
  float_to_bcd(&x, &w);
  if (ebcdic)
    pliUnpackBcdE(&w, out);
  else
    pliUnpackBcd(&w, out);
  *exponent = w.exponent;
}

// Writes 35 characters without a terminator: the sign, then 34 digits padded on the left with
// zeros, the layout digits_to_bcd reads. ps receives precision and scale, since the digits carry
// no point.
void packed_to_digits(const void *value, const PLI_DESCRIPTOR *d, char *out, int32_t *ps,
                      const CharSet &cs) {
  int p = d->arith.precision;
  int len = packed_length(p);
  const auto *f = static_cast<const uint8_t *>(value);
  Digits x;
  digits_from_packed(f, len, x);
  // The sign is the low half of the last packed byte.
  out[0] = negative_sign(f[len - 1] & 0xF) ? cs.minus : cs.plus;
  for (int k = 0; k < 34; ++k) {
    int idx = 33 - k;
    out[1 + k] = static_cast<char>(cs.zero + (idx < x.n ? x.d[idx] : 0));
  }
  ps[0] = p;
  ps[1] = scale_of(d);
}

} // namespace

extern "C" {

void pliDigitsToFixedDec(const char *s, int32_t len, int32_t e, const PLI_DESCRIPTOR *td, void *t) {
  digits_to_fixed_dec(s, len, e, td, t, kAscii);
}
void pliDigitsToFixedDecE(const char *s, int32_t len, int32_t e, const PLI_DESCRIPTOR *td,
                          void *t) {
  digits_to_fixed_dec(s, len, e, td, t, kEbcdic);
}
void pliDigitsToBcd(const char *sd, int32_t e, PLI_BCD_WORK *w) { digits_to_bcd(sd, e, w, kAscii); }
void pliDigitsToBcdE(const char *sd, int32_t e, PLI_BCD_WORK *w) {
  digits_to_bcd(sd, e, w, kEbcdic);
}
int32_t pliBcdToFloat(const PLI_BCD_WORK *w, long double *r) { return bcd_to_float(w, r); }
// Work values hold no characters, so this and the other E entries between work values and numbers
// share the code of their plain counterparts.
int32_t pliBcdToFloatE(const PLI_BCD_WORK *w, long double *r) { return bcd_to_float(w, r); }
void pliFloatToBcd(const long double *v, PLI_BCD_WORK *w) { float_to_bcd(v, w); }
void pliFloatToBcdE(const long double *v, PLI_BCD_WORK *w) { float_to_bcd(v, w); }
void pliBcdToFixedDec(const PLI_BCD_WORK *w, void *t, const PLI_DESCRIPTOR *td) {
  bcd_to_fixed_dec(w, t, td);
}
void pliBcdToFixedDecE(const PLI_BCD_WORK *w, void *t, const PLI_DESCRIPTOR *td) {
  bcd_to_fixed_dec(w, t, td);
}
long double pliPowerOfTen(int32_t n) { return power_of_ten(n); }
long double pliPowerOfTenE(int32_t n) { return power_of_ten(n); }
void pliFloatToDigits(const void *v, const PLI_DESCRIPTOR *d, char *out, int32_t *e) {
  float_to_digits(v, d, out, e, false);
}
void pliFloatToDigitsE(const void *v, const PLI_DESCRIPTOR *d, char *out, int32_t *e) {
  float_to_digits(v, d, out, e, true);
}
void pliPackedToDigits(const void *v, const PLI_DESCRIPTOR *d, char *out, int32_t *ps) {
  packed_to_digits(v, d, out, ps, kAscii);
}
void pliPackedToDigitsE(const void *v, const PLI_DESCRIPTOR *d, char *out, int32_t *ps) {
  packed_to_digits(v, d, out, ps, kEbcdic);
}
void pliCheckPackedData(const void *v, const PLI_DESCRIPTOR *d) {
  check_packed(v, packed_length(d->arith.precision));
}
// Packed data is the same in both character sets, so the check does not differ.
void pliCheckPackedDataE(const void *v, const PLI_DESCRIPTOR *d) {
  check_packed(v, packed_length(d->arith.precision));
}

} // extern "C"
