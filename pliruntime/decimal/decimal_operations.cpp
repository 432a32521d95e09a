// FIXED DECIMAL compare, prefix minus and infix operations of the expression
// evaluator, real and complex, on the packed decimal routines.
#include "decimal_parts.h"

#include <algorithm>

using namespace pli;

namespace pli {

// Compares and calculates with packed decimal values, real or complex, through working fields on
// the stack. An arithmetic entry point picks the parts of each operand and widens them to a common
// form. It then runs a packed routine and passes the intermediate with its own scale to
// deliver_decimal, which alone converts to the target's precision and scale. Operations that mix a
// real and a complex operand are split into real steps, one for each part, while some complex
// cases are handed whole to other routines. Comparison converts nothing: it reduces both parts to
// sign, exponent and digits.
void deliver_decimal(const void *field, int precision, int scale, void *target,
                     const PLI_DESCRIPTOR *td, int index) {
  uint8_t moved[kWideField];
  // The descriptor keeps the scale in one byte with 128 added, so only -128 to 127 can be
  // expressed. An intermediate scale of 130 is brought to 127 with a shift of 127 - 130 = -3, in a
  // field of 63 digits.
  if (scale > 127 || scale < -128) {
    int end = scale > 127 ? 127 : -128;
    ORXPXDZA(field, precision, moved, 63, end - scale, nullptr);
    field = moved;
    precision = 63;
    scale = end;
  }
  PLI_DESCRIPTOR from = working(td, precision, scale);
  PLI_DESCRIPTOR to = part_of(td);
  ORXPCKDD(field, &from, decimal_part(target, td, index), &to);
}

} // namespace pli

namespace {

// Real FIXED DECIMAL(1,0) +0: the zero operand and a real value's imaginary part.
const uint8_t kZero[1] = {0x0C};
const PLI_DESCRIPTOR kZeroDescriptor = {{PLI_TYPE_FIXED_DEC, PLI_FLAG_DECIMAL, 1, 0x80}};

enum Operation { kAdd = 1, kSubtract = 2, kMultiply = 3, kDivide = 4, kPower = 5 };

// One operand part: its field and the descriptor of the part.
struct Part {
  const uint8_t *field;
  PLI_DESCRIPTOR d;
  int precision() const { return d.arith.precision; }
  int scale() const { return scale_of(&d); }
};

// Index 0 is the real part and 1 the imaginary part. Asking a real value for part 1 yields the
// constant zero, so a caller can compare real and complex operands without telling them apart.
Part part(const void *value, const PLI_DESCRIPTOR *d, int index) {
  if (index == 1 && !is_complex(d))
    return {kZero, kZeroDescriptor};
  return {decimal_part(value, d, index), part_of(d)};
}

// Sign and significant digits (most significant first) of a part.
struct Magnitude {
  bool negative = false;
  int top = 0; // exponent of the leading digit plus one
  int n = 0;
  uint8_t digit[64];
};

// Makes equal values look equal whatever their scale. The field 01 25 0C at scale 2 (12.50) has
// five digits and one leading zero, so top = 5 - 1 - 2 = 2 and the digits left are 1, 2, 5. The
// field 12 5C at scale 1 gives the same result.
Magnitude magnitude(const Part &p) {
  Magnitude m;
  int len = packed_length(p.precision());
  m.negative = negative_sign(p.field[len - 1] & 0xF);
  int total = 2 * len - 1;
  int first = 0;
  auto nibble = [&](int i) {
    uint8_t b = p.field[i / 2];
    return static_cast<uint8_t>(i % 2 == 0 ? b >> 4 : b & 0xF);
  };
  while (first < total && nibble(first) == 0)
    ++first;
  for (int i = first; i < total; ++i)
    m.digit[m.n++] = nibble(i);
  while (m.n > 0 && m.digit[m.n - 1] == 0)
    --m.n;
  m.top = (total - first) - p.scale();
  return m;
}

int compare_magnitudes(const Magnitude &a, const Magnitude &b) {
  // A zero has no digits and its top depends only on its scale, so it must be settled before the
  // exponents are compared.
  if (a.n == 0 || b.n == 0)
    return (a.n != 0) - (b.n != 0);
  if (a.top != b.top)
    return a.top < b.top ? -1 : 1;
  for (int i = 0; i < std::max(a.n, b.n); ++i) {
    // The shorter digit string counts as followed by zeros.
    int x = i < a.n ? a.digit[i] : 0, y = i < b.n ? b.digit[i] : 0;
    if (x != y)
      return x < y ? -1 : 1;
  }
  return 0;
}

int compare(const Part &x, const Part &y) {
  Magnitude a = magnitude(x), b = magnitude(y);
  if (a.negative != b.negative) {
    // Plus zero and minus zero are equal although their signs differ.
    if (a.n == 0 && b.n == 0)
      return 0;
    return a.negative ? -1 : 1;
  }
  int c = compare_magnitudes(a, b);
  // Between two negative values the larger magnitude is the smaller value.
  return a.negative ? -c : c;
}

// A part converted to precision p at scale q.
void widen(const Part &x, int p, int q, uint8_t *out) {
  PLI_DESCRIPTOR to = working(&x.d, p, q);
  ORXPCKDD(x.field, &x.d, out, &to);
}

// x + y or x - y into part index of the result.
void add_step(const Part &x, const Part &y, bool subtract, void *result, const PLI_DESCRIPTOR *dr,
              int index) {
  // Aligning to the larger scale loses no fraction digits: 1.5 + 2.25 becomes 150 + 225 = 375 at
  // scale 2. The sum field has one digit more than the operands, for the carry.
  int q = std::max(x.scale(), y.scale());
  uint8_t a[kWideField], b[kWideField], sum[kWideField];
  widen(x, 62, q, a);
  widen(y, 62, q, b);
  (subtract ? ORXPXDSD : ORXPXDAD)(a, 62, b, 62, sum, 63);
  deliver_decimal(sum, 63, q, result, dr, index);
}

// Operand precision brought to 3, 7, 11, ... 31; 0 when beyond 31 (ERROR).
int working_precision(int p) {
  if (p > 31) {
    ORXPERNP();
    return 0;
  }
  // Setting the two low bits rounds up to the next such value: 5 gives 7, 8 gives 11, and 31 stays
  // 31.
  return p | 3;
}

void multiply_step(const Part &x, const Part &y, void *result, const PLI_DESCRIPTOR *dr,
                   int index) {
  // Both factors share one working precision p, so the product fits in 2 * p digits, at most 62.
  // The factors keep their own scales, which simply add up in the product.
  int p = working_precision(std::max(x.precision(), y.precision()));
  if (p == 0)
    return;
  uint8_t a[kWideField], b[kWideField], product[kWideField];
  widen(x, p, x.scale(), a);
  widen(y, p, y.scale(), b);
  ORXPXDMD(a, p, b, p, product, 2 * p);
  deliver_decimal(product, 2 * p, x.scale() + y.scale(), result, dr, index);
}

// Truncated quotient x / y at the result's scale.
void divide_step(const Part &x, const Part &y, void *result, const PLI_DESCRIPTOR *dr, int index) {
  // The number of extra digits the dividend needs. For 10 / 3 with result scale 2, s is 2, the
  // dividend becomes 1000, and the quotient 333 is delivered at scale 2 as 3.33. When s is
  // negative the dividend keeps its scale, and the surplus fraction digits are left to
  // deliver_decimal.
  int s = scale_of(dr) + y.scale() - x.scale();
  int p = ((y.precision() + 4) & ~3) - 1;
  if (p > 31) {
    ORXPERNP();
    return;
  }
  uint8_t a[kWideField], b[kWideField], quotient[kWideField];
  widen(x, 62, x.scale() + std::max(s, 0), a);
  widen(y, p, y.scale(), b);
  ORXPXDDD(a, 62, b, p, quotient, 62);
  deliver_decimal(quotient, 62, x.scale() + std::max(s, 0) - y.scale(), result, dr, index);
}

// x ** n, the product kept to its low 31 digits.
void power_step(const Part &x, int32_t n, void *result, const PLI_DESCRIPTOR *dr) {
  // The operand is right-aligned in 16 bytes, which is 31 digits and a sign, with zeros in front.
  // Its field must be no longer than that.
  uint8_t base[16] = {}, acc[16], product[kWideField];
  int len = packed_length(x.precision());
  std::memcpy(base + 16 - len, x.field, static_cast<size_t>(len));
  if (n <= 1) {
    deliver_decimal(base, 31, x.scale(), result, dr, 0);
    return;
  }
  std::memcpy(acc, base, 16);
  for (int32_t i = 2; i <= n; ++i) {
    ORXPXDMD(acc, 31, base, 31, product, 62);
    ORXPXDZA(product, 62, acc, 31, 0, nullptr);
  }
  int power = static_cast<int8_t>(n & 0xFF);
  deliver_decimal(acc, 31, power * x.scale(), result, dr, 0);
}

// ad + bc or ac - bd of complex operands, at the scale of the products.
void complex_multiply(const void *l, const PLI_DESCRIPTOR *dl, const void *r,
                      const PLI_DESCRIPTOR *drr, void *result, const PLI_DESCRIPTOR *dr) {
  // Both parts of an operand are described by the same descriptor, so looking at a and c is enough
  // for the precision and the scale.
  Part a = part(l, dl, 0), b = part(l, dl, 1), c = part(r, drr, 0), d = part(r, drr, 1);
  int p = working_precision(std::max(a.precision(), c.precision()));
  if (p == 0)
    return;
  uint8_t w[4][kWideField], ac[kWideField], bd[kWideField], ad[kWideField], bc[kWideField],
      re[kWideField], im[kWideField];
  widen(a, p, a.scale(), w[0]);
  widen(b, p, b.scale(), w[1]);
  widen(c, p, c.scale(), w[2]);
  widen(d, p, d.scale(), w[3]);
  ORXPXDMD(w[0], p, w[2], p, ac, 2 * p);
  ORXPXDMD(w[1], p, w[3], p, bd, 2 * p);
  ORXPXDMD(w[0], p, w[3], p, ad, 2 * p);
  ORXPXDMD(w[1], p, w[2], p, bc, 2 * p);
  // All four products exist before the first delivery, so writing the real part cannot disturb a
  // factor of the imaginary one. For (1+2i)(3+4i) the parts are 3 - 8 = -5 and 4 + 6 = 10. With p
  // at most 31, the extra carry digit brings the fields to 63 digits at most.
  ORXPXDSD(ac, 2 * p, bd, 2 * p, re, 2 * p + 1);
  ORXPXDAD(ad, 2 * p, bc, 2 * p, im, 2 * p + 1);
  int q = a.scale() + c.scale();
  deliver_decimal(re, 2 * p + 1, q, result, dr, 0);
  deliver_decimal(im, 2 * p + 1, q, result, dr, 1);
}

// Exchanges 0xC and 0xD of a nonzero part.
void negate_part(void *result, const PLI_DESCRIPTOR *dr, int index) {
  uint8_t *p = decimal_part(result, dr, index);
  int len = packed_length(dr->arith.precision);
  Part check{p, part_of(dr)};
  // Zero is left alone so that no minus zero is produced.
  if (magnitude(check).n != 0)
    p[len - 1] ^= 0x01;
}

// The right operand comes in twice because an exponent is a plain 32-bit integer, read through the
// raw pointer, while the other operations use the decimal part y.
void real_operation(const Part &x, int32_t operation, const void *right, const Part &y,
                    void *result, const PLI_DESCRIPTOR *dr, int index) {
  switch (operation) {
  case kMultiply:
    multiply_step(x, y, result, dr, index);
    break;
  case kDivide:
    divide_step(x, y, result, dr, index);
    break;
  case kPower:
    power_step(x, *static_cast<const int32_t *>(right), result, dr);
    break;
  default:
    add_step(x, y, operation != kAdd, result, dr, index);
  }
}

} // namespace

extern "C" {

int32_t ORXPZXDC(const void *a, const PLI_DESCRIPTOR *da, const void *b, const PLI_DESCRIPTOR *db) {
  int c = compare(part(a, da, 0), part(b, db, 0));
  // The imaginary parts decide only when the real parts are equal, so 3+1i compares below 3+2i.
  if (c != 0 || !(is_complex(da) || is_complex(db)))
    return c;
  return compare(part(a, da, 1), part(b, db, 1));
}

void ORXPZXDI(void *result, const PLI_DESCRIPTOR *dr, const void *left, const PLI_DESCRIPTOR *dl,
              int32_t operation, const void *right, const PLI_DESCRIPTOR *drr, int32_t selector) {
  OverflowReport report(selector);
  bool cl = is_complex(dl);
  // For a power the right operand is not a decimal field, so it must not count as a complex one.
  bool cr = operation != kPower && is_complex(drr);
  if (cl && operation == kPower && !is_complex(drr))
    return ORXPMVVD(left, dl, *static_cast<const int32_t *>(right), result, dr);
  if (cl && cr) {
    if (operation == kMultiply)
      return complex_multiply(left, dl, right, drr, result, dr);
    if (operation == kDivide)
      return ORXPMVVB(left, dl, right, drr, result, dr);
    bool subtract = operation != kAdd;
    add_step(part(left, dl, 0), part(right, drr, 0), subtract, result, dr, 0);
    add_step(part(left, dl, 1), part(right, drr, 1), subtract, result, dr, 1);
    return;
  }
  if (cl) {
    Part y = part(right, drr, 0);
    // A real factor or divisor applies to both parts, whereas a real term below changes the real
    // part alone.
    if (operation == kMultiply || operation == kDivide) {
      real_operation(part(left, dl, 0), operation, right, y, result, dr, 0);
      real_operation(part(left, dl, 1), operation, right, y, result, dr, 1);
      return;
    }
    add_step(part(left, dl, 0), y, operation != kAdd, result, dr, 0);
    Part im = part(left, dl, 1);
    deliver_decimal(im.field, im.precision(), im.scale(), result, dr, 1);
    return;
  }
  if (cr) {
    Part x = part(left, dl, 0);
    if (operation == kMultiply) {
      multiply_step(x, part(right, drr, 0), result, dr, 0);
      multiply_step(x, part(right, drr, 1), result, dr, 1);
      return;
    }
    if (operation == kDivide)
      return ORXPMVVC(left, dl, right, drr, result, dr);
    add_step(x, part(right, drr, 0), operation != kAdd, result, dr, 0);
    Part im = part(right, drr, 1);
    deliver_decimal(im.field, im.precision(), im.scale(), result, dr, 1);
    // x - (c + di) is (x - c) - di. The imaginary part was delivered with its original sign and is
    // now negated in place.
    if (operation != kAdd)
      negate_part(result, dr, 1);
    return;
  }
  // The exponent must not be read as packed decimal; a zero stands in for y, which the power step
  // never looks at.
  Part y = operation == kPower ? Part{kZero, kZeroDescriptor} : part(right, drr, 0);
  real_operation(part(left, dl, 0), operation, right, y, result, dr, 0);
}

void ORXPZXDP(void *result, const PLI_DESCRIPTOR *d, const void *operand) {
  // Negation is 0 - operand. With a complex operand this takes the real-minus-complex path, which
  // negates both parts.
  ORXPZXDI(result, d, kZero, &kZeroDescriptor, kSubtract, operand, d, 0);
}

} // extern "C"
