// Decimal magnitudes as digit strings, and the packed-field check.
#include "internal.h"

namespace pli {

// Converts between packed decimal fields and strings of single digits, and does unsigned
// arithmetic on those strings. A Digits value holds its least significant digit at index 0 and n
// digits in use; signs are kept by the callers. Results may carry zeros at the high end, which
// comparison ignores and digits_trim removes. Sums and products are cut at kMaxDigits, losing high
// digits without any report.
bool packed_valid(const void *field, int len) {
  const auto *p = static_cast<const uint8_t *>(field);
  if (len <= 0)
    return false;
  for (int i = 0; i < len - 1; ++i)
    if ((p[i] >> 4) > 9 || (p[i] & 0xF) > 9)
      return false;
  uint8_t last = p[len - 1];
  // The last byte holds the lowest digit and then the sign, which must be a nibble above 9.
  return (last >> 4) <= 9 && (last & 0xF) > 9;
}

bool check_packed(const void *field, int len) {
  if (packed_valid(field, len))
    return true;
  ORXPERRC(PLI_ERROR, 255, 7);
  return false;
}

// Accumulates in unsigned arithmetic, so a value too large wraps modulo 2^32 instead of
// overflowing. The field 01 23 4D runs through 1, 123 and 1234 and is then negated to -1234.
int32_t packed_to_int(const void *field, int precision) {
  int len = packed_length(precision);
  check_packed(field, len);
  const auto *p = static_cast<const uint8_t *>(field);
  uint32_t v = 0;
  for (int i = 0; i < len - 1; ++i)
    v = v * 100u + (p[i] >> 4) * 10u + (p[i] & 0xF);
  v = v * 10u + (p[len - 1] >> 4);
  if (negative_sign(p[len - 1] & 0xF))
    v = 0u - v;
  return static_cast<int32_t>(v);
}

// Reads from the sign end backwards: 12 3C gives the digits 3, 2, 1 with n = 3. The output must
// have room for 2 * len - 1 digits.
void digits_from_packed(const uint8_t *field, int len, Digits &out) {
  out.n = 2 * len - 1;
  int k = 0;
  out.d[k++] = field[len - 1] >> 4;
  for (int i = len - 2; i >= 0; --i) {
    out.d[k++] = field[i] & 0xF;
    out.d[k++] = field[i] >> 4;
  }
}

// Missing high digits are written as zeros, and digits that do not fit are dropped: 1234 stored in
// two bytes leaves 23 4 and the sign.
void digits_to_packed(const Digits &in, uint8_t *field, int len, uint8_t sign) {
  auto digit = [&](int i) -> uint8_t { return i < in.n ? in.d[i] : 0; };
  field[len - 1] = static_cast<uint8_t>((digit(0) << 4) | (sign & 0xF));
  int k = 1;
  for (int i = len - 2; i >= 0; --i, k += 2)
    field[i] = static_cast<uint8_t>((digit(k + 1) << 4) | digit(k));
}

// Zero ends up with n = 0.
void digits_trim(Digits &x) {
  while (x.n > 0 && x.d[x.n - 1] == 0)
    --x.n;
}

bool digits_zero(const Digits &x) {
  for (int i = 0; i < x.n; ++i)
    if (x.d[i] != 0)
      return false;
  return true;
}

int digits_compare(const Digits &a, const Digits &b) {
  int n = a.n > b.n ? a.n : b.n;
  for (int i = n - 1; i >= 0; --i) {
    int x = i < a.n ? a.d[i] : 0;
    int y = i < b.n ? b.d[i] : 0;
    if (x != y)
      return x < y ? -1 : 1;
  }
  return 0;
}

void digits_add(const Digits &a, const Digits &b, Digits &out) {
  int n = a.n > b.n ? a.n : b.n;
  int carry = 0;
  for (int i = 0; i < n; ++i) {
    int s = (i < a.n ? a.d[i] : 0) + (i < b.n ? b.d[i] : 0) + carry;
    carry = s >= 10;
    out.d[i] = static_cast<uint8_t>(carry ? s - 10 : s);
  }
  out.n = n;
  // 99 + 1 leaves two zeros and a carry, which becomes the third digit.
  if (carry && n < kMaxDigits)
    out.d[out.n++] = 1;
}

// Requires a >= b, since a borrow out of the top digit is discarded. The length stays that of a:
// 100 - 1 gives 099.
void digits_sub(const Digits &a, const Digits &b, Digits &out) {
  int borrow = 0;
  for (int i = 0; i < a.n; ++i) {
    int s = a.d[i] - (i < b.n ? b.d[i] : 0) - borrow;
    borrow = s < 0;
    out.d[i] = static_cast<uint8_t>(borrow ? s + 10 : s);
  }
  out.n = a.n;
}

void digits_mul(const Digits &a, const Digits &b, Digits &out) {
  uint32_t acc[2 * kMaxDigits] = {};
  int n = a.n + b.n;
  if (n > kMaxDigits)
    n = kMaxDigits;
  for (int i = 0; i < a.n; ++i) {
    if (a.d[i] == 0)
      continue;
    // Columns are summed without carries, which are resolved in one pass afterwards. Columns at or
    // above n are skipped, so a long product keeps its low digits.
    for (int j = 0; j < b.n && i + j < n; ++j)
      acc[i + j] += static_cast<uint32_t>(a.d[i]) * b.d[j];
  }
  uint32_t carry = 0;
  for (int i = 0; i < n; ++i) {
    uint32_t v = acc[i] + carry;
    out.d[i] = static_cast<uint8_t>(v % 10);
    carry = v / 10;
  }
  out.n = n;
}

void digits_from_u64(uint64_t v, Digits &out) {
  out.n = 0;
  // The loop runs at least once, so zero becomes the single digit 0, not an empty string.
  do {
    out.d[out.n++] = static_cast<uint8_t>(v % 10);
    v /= 10;
  } while (v != 0);
}

// Long division from the top digit; the remainder is returned. 1234 / 7 gives 0176 and remainder
// 2. m must be nonzero and small enough that ten times a remainder still fits in 64 bits.
uint64_t digits_div_small(const Digits &a, uint64_t m, Digits &q) {
  uint64_t rem = 0;
  q.n = a.n;
  for (int i = a.n - 1; i >= 0; --i) {
    rem = rem * 10 + a.d[i];
    q.d[i] = static_cast<uint8_t>(rem / m);
    rem %= m;
  }
  return rem;
}

void digits_mul_small(const Digits &a, uint64_t m, Digits &out) {
  uint64_t carry = 0;
  int n = 0;
  for (int i = 0; i < a.n && n < kMaxDigits; ++i) {
    uint64_t v = a.d[i] * m + carry;
    out.d[n++] = static_cast<uint8_t>(v % 10);
    carry = v / 10;
  }
  // The carry can be as large as the multiplier, so it may add several digits.
  while (carry != 0 && n < kMaxDigits) {
    out.d[n++] = static_cast<uint8_t>(carry % 10);
    carry /= 10;
  }
  out.n = n;
}

#ifdef __SIZEOF_INT128__
namespace {

bool fits_u128(const Digits &x, unsigned __int128 &v) {
  int n = x.n;
  while (n > 0 && x.d[n - 1] == 0)
    --n;
  // Any 38-digit number is below 2^128, but not every 39-digit one is.
  if (n > 38)
    return false;
  v = 0;
  for (int i = n - 1; i >= 0; --i)
    v = v * 10 + x.d[i];
  return true;
}

void digits_from_u128(unsigned __int128 v, Digits &out) {
  out.n = 0;
  do {
    out.d[out.n++] = static_cast<uint8_t>(v % 10);
    v /= 10;
  } while (v != 0);
}

} // namespace

#endif

// b must not be zero: the subtraction loop ends only when the remainder falls below the divisor.
// The length of q differs by path, as the 128-bit one writes no leading zeros and the other writes
// a.n digits.
void digits_divmod(const Digits &a, const Digits &b, Digits &q, Digits &r) {
#ifdef __SIZEOF_INT128__
  // Quotients of up to 38 digits in 128 bits where the compiler has them.
  unsigned __int128 x, y;
  if (fits_u128(a, x) && fits_u128(b, y) && y != 0) {
    digits_from_u128(x / y, q);
    digits_from_u128(x % y, r);
    return;
  }
#endif
  Digits divisor = b;
  digits_trim(divisor);
  r.n = 0;
  q.n = a.n;
  for (int i = a.n - 1; i >= 0; --i) {
    // r = r * 10 + a[i]
    if (r.n > 0 || a.d[i] != 0) {
      // Makes room for the next digit of a at the low end, which multiplies the remainder by ten.
      for (int k = r.n; k > 0; --k)
        r.d[k] = r.d[k - 1];
      r.d[0] = a.d[i];
      ++r.n;
      digits_trim(r);
    }
    uint8_t qd = 0;
    // The remainder was below the divisor before the shift, so at most nine subtractions are
    // needed and qd is one digit.
    while (digits_compare(r, divisor) >= 0) {
      Digits t;
      digits_sub(r, divisor, t);
      r = t;
      digits_trim(r);
      ++qd;
    }
    q.d[i] = qd;
  }
}

} // namespace pli
