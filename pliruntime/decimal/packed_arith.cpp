// Packed decimal add, subtract, multiply, divide, MOD and REM.
#include "internal.h"

using namespace pli;

namespace {

uint8_t sign_for(bool negative) { return negative ? 0xD : 0xC; }

const uint8_t *bytes(const void *p) { return static_cast<const uint8_t *>(p); }

// The sign is the low half of the last byte. The digits are not looked at, so a zero with a
// negative sign counts as negative.
bool field_negative(const void *field, int precision) {
  return negative_sign(bytes(field)[packed_length(precision) - 1] & 0xF);
}

// Writes a magnitude right-aligned into a result field of precision pr.
void store_result(const Digits &value, void *result, int pr, bool negative) {
  digits_to_packed(value, static_cast<uint8_t *>(result), packed_length(pr), sign_for(negative));
}

// Subtraction is addition with the sign of b flipped. Like signs add the magnitudes; unlike signs
// subtract the smaller from the larger and take the larger one's sign: 5 - 7 becomes 5 + (-7), so
// 7 - 5 = 2 is stored with a minus. Digits and signs are read out before the result is written, so
// the result may be the same field as an operand.
void add_or_subtract(const void *a, int32_t pa, const void *b, int32_t pb, void *result, int32_t pr,
                     bool subtract) {
  int la = packed_length(pa);
  int lb = packed_length(pb);
  check_packed(a, la);
  check_packed(b, lb);
  int l = la > lb ? la : lb;
  int lr = packed_length(pr);
  auto *r = static_cast<uint8_t *>(result);
  Digits x, y;
  digits_from_packed(bytes(a), la, x);
  digits_from_packed(bytes(b), lb, y);
  bool sa = field_negative(a, pa);
  bool sb = field_negative(b, pb) != subtract;
  Digits sum;
  bool negative = sa;
  if (sa == sb) {
    digits_add(x, y, sum);
  } else {
    int cmp = digits_compare(x, y);
    // Equal magnitudes of unlike sign cancel. The zero is written directly with sign C, so no sign
    // has to be chosen from the operands.
    if (cmp == 0) {
      std::memset(r, 0, lr);
      r[lr - 1] = 0x0C;
      return;
    }
    if (cmp > 0) {
      digits_sub(x, y, sum);
    } else {
      digits_sub(y, x, sum);
      negative = sb;
    }
  }
  // The last l bytes hold the magnitude; the byte left of them the carry.
  int width = 2 * l - 1;
  // Digits are held lowest first, so index width is the first digit that l bytes cannot hold. With
  // l = 3 the width is 5, and 99999 + 1 leaves the carry 1 in sum.d[5].
  uint8_t carry = sum.n > width ? sum.d[width] : 0;
  if (lr <= l) {
    digits_to_packed(sum, r, lr, sign_for(negative));
    return;
  }
  digits_to_packed(sum, r + (lr - l), l, sign_for(negative));
  r[lr - l - 1] = carry;
}

// A short operand of at most 7 significant digits: its start and precision.
bool short_operand(const void *field, int32_t p, const uint8_t *&start, int32_t &precision) {
  const uint8_t *f = bytes(field);
  if (p >= 1 && p <= 7) {
    start = f;
    precision = p;
    return true;
  }
  if (p < 8 || p > 15)
    return false;
  int zeros = (p - 6) / 2; // 8,9: 1; 10,11: 2; 12,13: 3; 14,15: 4
  for (int i = 0; i < zeros; ++i)
    if (f[i] != 0)
      return false;
  start = f + zeros;
  precision = p - 2 * zeros;
  return true;
}

// Removes leading zero bytes of a decimal divisor as the divide entries do.
void reduce_divisor(const uint8_t *&b, int32_t &pb) {
  if (pb % 2 == 0 && b[0] == 0) {
    ++b;
    --pb;
  }
  while (pb > 7 && b[0] == 0) {
    ++b;
    pb -= 2;
  }
}

void integer_digits(const void *a, int32_t pa, Digits &out) {
  digits_from_packed(bytes(a), packed_length(pa), out);
}

uint64_t magnitude(int32_t m) {
  // Widening before the negation keeps the most negative value in range: -2147483648 gives
  // 2147483648.
  return m < 0 ? static_cast<uint64_t>(-static_cast<int64_t>(m)) : static_cast<uint64_t>(m);
}

// Remainder of |a| by a divisor; r left in out.
void remainder_of(const void *a, int32_t pa, const Digits &divisor, Digits &out) {
  Digits x, q;
  integer_digits(a, pa, x);
  digits_divmod(x, divisor, q, out);
}

// REM keeps the sign of a, while MOD is brought into the range from 0 up to the divisor's
// magnitude. For a = -7 and a divisor of 3 the remainder is 1, so REM stores -1 and MOD stores 3 -
// 1 = 2.
void mod_or_rem(const void *a, int32_t pa, const Digits &divisor, void *result, int32_t pr,
                bool mod) {
  Digits r;
  remainder_of(a, pa, divisor, r);
  bool negative_a = field_negative(a, pa);
  if (!mod) {
    store_result(r, result, pr, negative_a);
    return;
  }
  // A zero remainder must skip the subtraction, or MOD(-6, 3) would give 3 instead of 0.
  if (negative_a && !digits_zero(r)) {
    Digits d = divisor, t;
    digits_trim(d);
    digits_sub(d, r, t);
    store_result(t, result, pr, false);
    return;
  }
  store_result(r, result, pr, false);
}

// The sign of m has no effect on the result, since the division uses its magnitude. For m = 0 the
// condition is raised and, should that call return, the result field is left as it was.
void mod_rem_int(const void *a, int32_t pa, int32_t m, void *result, int32_t pr, bool mod) {
  if (m == 0) {
    ORXPERZD();
    return;
  }
  check_packed(a, packed_length(pa));
  Digits x, q, r;
  integer_digits(a, pa, x);
  uint64_t divisor = magnitude(m);
  uint64_t rem = digits_div_small(x, divisor, q);
  if (mod && field_negative(a, pa) && rem != 0)
    rem = divisor - rem;
  digits_from_u64(rem, r);
  store_result(r, result, pr, !mod && field_negative(a, pa));
}

void mod_rem_dec(const void *a, int32_t pa, const void *b, int32_t pb, void *result, int32_t pr,
                 bool mod) {
  const uint8_t *bb = bytes(b);
  int32_t p = pb;
  // After the reduction up to 7 digits fit a 32-bit integer and take the cheaper single-divisor
  // division; longer divisors need the digit-by-digit one.
  reduce_divisor(bb, p);
  if (p <= 7) {
    mod_rem_int(a, pa, packed_to_int(bb, p), result, pr, mod);
    return;
  }
  check_packed(a, packed_length(pa));
  check_packed(bb, packed_length(p));
  Digits d;
  integer_digits(bb, p, d);
  mod_or_rem(a, pa, d, result, pr, mod);
}

} // namespace

extern "C" {

void ORXPXDAD(const void *a, int32_t pa, const void *b, int32_t pb, void *result, int32_t pr) {
  add_or_subtract(a, pa, b, pb, result, pr, false);
}

void ORXPXDSD(const void *a, int32_t pa, const void *b, int32_t pb, void *result, int32_t pr) {
  add_or_subtract(a, pa, b, pb, result, pr, true);
}

void ORXPXDMN(const void *a, int32_t pa, int32_t m, void *result, int32_t pr) {
  check_packed(a, packed_length(pa));
  Digits x, product;
  integer_digits(a, pa, x);
  digits_mul_small(x, magnitude(m), product);
  store_result(product, result, pr, (m < 0) != field_negative(a, pa));
}

// The factors can be exchanged, so whichever is short becomes the integer multiplier, with a tried
// first. The full digit product is formed only when neither qualifies.
void ORXPXDMD(const void *a, int32_t pa, const void *b, int32_t pb, void *result, int32_t pr) {
  const uint8_t *start;
  int32_t p;
  if (short_operand(a, pa, start, p)) {
    ORXPXDMN(b, pb, packed_to_int(start, p), result, pr);
    return;
  }
  if (short_operand(b, pb, start, p)) {
    ORXPXDMN(a, pa, packed_to_int(start, p), result, pr);
    return;
  }
  check_packed(a, packed_length(pa));
  check_packed(b, packed_length(pb));
  Digits x, y, product;
  integer_digits(a, pa, x);
  integer_digits(b, pb, y);
  digits_mul(x, y, product);
  store_result(product, result, pr, field_negative(a, pa) != field_negative(b, pb));
}

// The quotient is stored at the dividend's precision, so the result field must have room for pa
// digits whatever the caller passes last. Magnitudes are divided and the sign is added afterwards,
// which truncates toward zero: -7 / 2 gives -3.
void ORXPXDDN(const void *a, int32_t pa, int32_t m, void *result, int32_t) {
  if (m == 0) {
    ORXPERZD();
    return;
  }
  check_packed(a, packed_length(pa));
  Digits x, q;
  integer_digits(a, pa, x);
  digits_div_small(x, magnitude(m), q);
  store_result(q, result, pa, (m < 0) != field_negative(a, pa));
}

void ORXPXDDD(const void *a, int32_t pa, const void *b, int32_t pb, void *result, int32_t) {
  const uint8_t *bb = bytes(b);
  int32_t p = pb;
  reduce_divisor(bb, p);
  if (p <= 7) {
    ORXPXDDN(a, pa, packed_to_int(bb, p), result, pa);
    return;
  }
  check_packed(a, packed_length(pa));
  check_packed(bb, packed_length(p));
  // The reduction removes bytes from the left only, so the sign at the end of the shortened
  // divisor is still that of b.
  bool negative = field_negative(a, pa) != field_negative(bb, p);
  Digits x, d, q, r;
  integer_digits(a, pa, x);
  integer_digits(bb, p, d);
  digits_divmod(x, d, q, r);
  store_result(q, result, pa, negative);
}

void ORXPXDFN(const void *a, int32_t pa, int32_t m, void *result, int32_t pr) {
  mod_rem_int(a, pa, m, result, pr, true);
}

void ORXPXDEN(const void *a, int32_t pa, int32_t m, void *result, int32_t pr) {
  mod_rem_int(a, pa, m, result, pr, false);
}

void ORXPXDFD(const void *a, int32_t pa, const void *b, int32_t pb, void *result, int32_t pr) {
  mod_rem_dec(a, pa, b, pb, result, pr, true);
}

void ORXPXDED(const void *a, int32_t pa, const void *b, int32_t pb, void *result, int32_t pr) {
  mod_rem_dec(a, pa, b, pb, result, pr, false);
}

} // extern "C"
