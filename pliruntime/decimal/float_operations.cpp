// FLOAT compare, prefix minus and infix operations of the expression
// evaluator, real and complex, in the short, long and extended formats.
#include "internal.h"

#include <cmath>

using namespace pli;

namespace {

using LD = long double;

// The processor's format, in which comparisons are made.
PLI_DESCRIPTOR extended_float() {
  PLI_DESCRIPTOR d{};
  d.arith = {PLI_TYPE_FLOAT, PLI_FLAG_LONG | PLI_FLAG_EXTENDED, 64, 0x80};
  return d;
}
// Used as the target format in comparisons, where its extended flag makes round_to return the
// loaded value unchanged.
const PLI_DESCRIPTOR kExtendedFloat = extended_float();

// v rounded to the format of d.
LD round_to(const PLI_DESCRIPTOR *d, LD v) {
  // Extended must be tested first, because an extended descriptor carries the long flag too and
  // would otherwise be narrowed to double.
  if (d->arith.flags & PLI_FLAG_EXTENDED)
    return v;
  if (d->arith.flags & PLI_FLAG_LONG)
    return static_cast<double>(v);
  return static_cast<float>(v);
}

struct Parts {
  LD re, im;
};

// Both parts of a value (imaginary 0 for a real one), each rounded to the
// format of target.
Parts load(const void *value, const PLI_DESCRIPTOR *d, const PLI_DESCRIPTOR *target) {
  const uint8_t *p = static_cast<const uint8_t *>(value);
  Parts v{load_ieee(p, d), 0};
  // The imaginary part follows one part_size after the real part.
  if (is_complex(d))
    v.im = load_ieee(p + part_size(d), d);
  // Operands take the result's format before the operation, so a long operand of a short operation
  // is rounded to short first.
  return {round_to(target, v.re), round_to(target, v.im)};
}

// Division has no name here; it is the default case of the infix operation.
enum Operation { kAdd = 1, kSubtract = 2, kMultiply = 3, kPower = 5 };

Parts real_power(const PLI_DESCRIPTOR *dr, LD x, const void *b, const PLI_DESCRIPTOR *db) {
  uint8_t f = dr->arith.flags;
  // An integer exponent goes to routines that take it as such. Other exponents are loaded as
  // floating point in the result's format. In both groups the result's flags choose the routine.
  if (db->arith.type == PLI_TYPE_FIXED_BIN) {
    auto n = static_cast<int32_t>(fixed_bin_bits(b, db));
    if (f & PLI_FLAG_EXTENDED)
      return {JOKTQXPI(x, n), 0};
    if (f & PLI_FLAG_LONG)
      return {JOKTDXPI(static_cast<double>(x), n), 0};
    return {JOKTSXPI(static_cast<float>(x), n), 0};
  }
  LD y = load(b, db, dr).re;
  if (f & PLI_FLAG_EXTENDED)
    return {JOKTQXPQ(x, y), 0};
  if (f & PLI_FLAG_LONG)
    return {JOKTDXPD(static_cast<double>(x), static_cast<double>(y)), 0};
  return {JOKTSXPS(static_cast<float>(x), static_cast<float>(y)), 0};
}

// Widens the re and im members of whichever complex type a power routine returns.
template <class C> Parts parts_of(C w) { return {w.re, w.im}; }

Parts complex_power(const PLI_DESCRIPTOR *dr, Parts a, const void *b, const PLI_DESCRIPTOR *db) {
  uint8_t f = dr->arith.flags;
  if (db->arith.type == PLI_TYPE_FIXED_BIN) {
    auto n = static_cast<int32_t>(fixed_bin_bits(b, db));
    if (f & PLI_FLAG_EXTENDED)
      return parts_of(JOKTRXPI(a.re, a.im, n));
    if (f & PLI_FLAG_LONG)
      return parts_of(JOKTEXPI(static_cast<double>(a.re), static_cast<double>(a.im), n));
    return parts_of(JOKTTXPI(static_cast<float>(a.re), static_cast<float>(a.im), n));
  }
  // A real exponent is loaded with imaginary part 0, so one routine serves real and complex
  // exponents.
  Parts w = load(b, db, dr);
  if (f & PLI_FLAG_EXTENDED)
    return parts_of(JOKTRXPR(a.re, a.im, w.re, w.im));
  if (f & PLI_FLAG_LONG)
    return parts_of(JOKTEXPE(static_cast<double>(a.re), static_cast<double>(a.im),
                             static_cast<double>(w.re), static_cast<double>(w.im)));
  return parts_of(JOKTTXPT(static_cast<float>(a.re), static_cast<float>(a.im),
                           static_cast<float>(w.re), static_cast<float>(w.im)));
}

} // namespace

extern "C" {

int32_t ORXPZFPC(const void *a, const PLI_DESCRIPTOR *da, const void *b, const PLI_DESCRIPTOR *db) {
  Parts x = load(a, da, &kExtendedFloat), y = load(b, db, &kExtendedFloat);
  // Complex values are only equal (0) or unequal (1). For real ones a NaN is neither greater nor
  // equal, so the comparison gives -1.
  if (is_complex(da) || is_complex(db))
    return x.re == y.re && x.im == y.im ? 0 : 1;
  return x.re > y.re ? 1 : x.re == y.re ? 0 : -1;
}

// Copies the bytes and flips the sign without loading the number, so nothing is rounded and zeros
// change sign as well. Moving with memmove allows result and operand to overlap.
void ORXPZFPP(void *result, const PLI_DESCRIPTOR *d, const void *operand) {
  int size = float_size(d);
  int parts = is_complex(d) ? 2 : 1;
  auto *r = static_cast<uint8_t *>(result);
  const auto *x = static_cast<const uint8_t *>(operand);
  for (int i = 0; i < parts; ++i) {
    int at = i * part_size(d);
    std::memmove(r + at, x + at, static_cast<size_t>(size));
    // The format is stored lowest byte first, so the sign sits at the top of the last byte.
    r[at + size - 1] ^= 0x80; // the sign bit
  }
}

void ORXPZFPI(void *result, const PLI_DESCRIPTOR *dr, const void *a, const PLI_DESCRIPTOR *da,
              int32_t operation, const void *b, const PLI_DESCRIPTOR *db) {
  Parts x = load(a, da, dr);
  Parts r{0, 0};
  // A power is handled apart because its exponent may be an integer that must not be loaded as
  // FLOAT. The form of the result, not of the operands, selects the complex version.
  if (operation == kPower) {
    r = is_complex(dr) ? complex_power(dr, x, b, db) : real_power(dr, x.re, b, db);
  } else {
    Parts y = load(b, db, dr);
    switch (operation) {
    case kAdd:
      r = {x.re + y.re, x.im + y.im};
      break;
    case kSubtract:
      r = {x.re - y.re, x.im - y.im};
      break;
    case kMultiply:
      // (1+2i)(3+4i) gives 3 - 8 = -5 and 4 + 6 = 10. Real operands have zero imaginary parts, so
      // the first component is then the plain product.
      r = {x.re * y.re - x.im * y.im, x.re * y.im + x.im * y.re};
      break;
    default: {
      // A complex divisor is zero only when both its parts are.
      if (y.re == 0 && y.im == 0) {
        ORXPERZD();
        return;
      }
      // A real quotient is divided directly, which avoids squaring the divisor and the range and
      // rounding trouble that brings.
      if (!is_complex(dr)) {
        r = {x.re / y.re, 0};
        break;
      }
      // Multiplies by the conjugate of the divisor: (1+2i)/(3+4i) has m = 25 and gives 11/25 =
      // 0.44 and 2/25 = 0.08.
      LD m = y.re * y.re + y.im * y.im;
      r = {(x.re * y.re + x.im * y.im) / m, (x.im * y.re - x.re * y.im) / m};
    }
    }
    // An extended result is the one computed: its range is checked here, a
    // narrower one's as it is stored. A product or quotient of non-zero
    // operands that came out 0 underflowed.
    const bool finite = std::isfinite(x.re) && std::isfinite(x.im) && std::isfinite(y.re) &&
                        std::isfinite(y.im);
    // A zero sum or difference can be exact cancellation, so only multiplication and division
    // qualify. For division y is known to be nonzero here, since a zero divisor has already
    // returned.
    const bool scaled = !is_complex(dr) && x.re != 0 &&
                        (operation == kMultiply ? y.re != 0 : operation != kAdd &&
                                                                  operation != kSubtract);
    // With an infinite or NaN operand, a result that is not finite is no new overflow, so the
    // check is left out.
    if (finite && (dr->arith.flags & PLI_FLAG_EXTENDED)) {
      check_extended_range(r.re, scaled);
      if (is_complex(dr))
        check_extended_range(r.im, false);
    }
  }
  auto *out = static_cast<uint8_t *>(result);
  // Both operands were loaded before this point, so the result may occupy the storage of either
  // one.
  store_ieee(out, dr, r.re);
  if (is_complex(dr))
    store_ieee(out + part_size(dr), dr, r.im);
}

} // extern "C"
