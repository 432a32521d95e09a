// SIGN, MIN, MAX, MOD, ROUND, SUCC, PRED, SCALE, SUM and PROD of FLOAT
// BINARY values, one member per format. Arithmetic is done in extended
// precision; values said to be stored in the format are rounded to it.
#include "internal.h"

#include <cmath>

namespace {

using LD = long double;

// Left undefined, so using a type without a specialization fails to compile.
template <class T> struct Format;

// The constants describe a fraction in [0.5, 1), the form that exponent() and lxp() give together.
// With 24 significant bits, kUnit = 2^-24 is the spacing of such fractions, and kBelowHalf is the
// largest float below 0.5, where the spacing is half as wide.
template <> struct Format<float> {
  static constexpr float kMinNormal = 0x1p-126f;
  static constexpr float kUnit = 0x1p-24f;
  static constexpr float kBelowHalf = 0.5f - 0x1p-25f;
  static float lxp(float x, int32_t n) { return JOK2SLXP(x, n); }
  // The single members scale their final result through the double entry.
  static float wide_lxp(float x, int32_t n) {
    // Every float, subnormals included, is exact in double, so the rounding to single takes place
    // in the cast.
    return static_cast<float>(JOK2DLXP(static_cast<double>(x), n));
  }
  static float flr(float x) { return JOK2SFLR(x); }
  static float mod(float x, float y) { return JOKTSMOD(x, y); }
  static int32_t exponent(float x) { return ORXPMSEX(x); }
};

template <> struct Format<double> {
  static constexpr double kMinNormal = 0x1p-1022;
  static constexpr double kUnit = 0x1p-53;
  static constexpr double kBelowHalf = 0.5 - 0x1p-54;
  static double lxp(double x, int32_t n) { return JOK2DLXP(x, n); }
  static double wide_lxp(double x, int32_t n) { return JOK2DLXP(x, n); }
  static double flr(double x) { return JOK2DFLR(x); }
  static double mod(double x, double y) { return JOKTDMOD(x, y); }
  static int32_t exponent(double x) { return ORXPMDEX(x); }
};

// No wider format is at hand here, so wide_lxp and lxp are the same entry.
template <> struct Format<LD> {
  static constexpr LD kMinNormal = 0x1p-16382L;
  static constexpr LD kUnit = 0x1p-64L;
  static constexpr LD kBelowHalf = 0.5L - 0x1p-65L;
  static LD lxp(LD x, int32_t n) { return JOK2QLXP(x, n); }
  static LD wide_lxp(LD x, int32_t n) { return JOK2QLXP(x, n); }
  static LD flr(LD x) { return JOK2QFLR(x); }
  static LD mod(LD x, LD y) { return JOKTQMOD(x, y); }
  static int32_t exponent(LD x) { return ORXPMQEX(x); }
};

// Zeros of either sign and NaN give 0, as both comparisons fail.
template <class T> int32_t sign_of(T x) { return x < 0 ? -1 : x > 0 ? 1 : 0; }

template <class T> T mod(T x, T y) {
  T r = Format<T>::mod(x, y);
  // A negative remainder is moved up by |y|: -1 with y = 3 becomes 2, and so does -1 with y = -3.
  // The sum is formed in extended and rounded once to T.
  return r < 0 ? static_cast<T>(static_cast<LD>(r) + std::fabs(static_cast<LD>(y))) : r;
}

// |x| to n significant bits, halves away from zero, with the sign put back.
template <class T> T round_bits(T x, int32_t n) {
  using F = Format<T>;
  // Scaling by n - e puts the n wanted bits in front of the binary point, where floor can cut the
  // rest. For x = 5, n = 2: 5 = 0.625 * 2^3, so e = 3; 5 * 2^-1 + 0.5 = 3, floor gives 3, and 3 *
  // 2 = 6.
  int32_t e = F::exponent(x);
  // Taken apart because floor would round a negative value away from zero; working on |x| makes -5
  // mirror 5 and give -6.
  int s = sign_of(x);
  T v = static_cast<T>(static_cast<LD>(F::lxp(std::fabs(x), n - e)) + 0.5L);
  v = F::flr(v);
  // A carry into the next power of two needs no special case: 7 to 2 bits is 3.5 + 0.5 = 4, scaled
  // back to 8. For x = 0 the floor of 0.5 gives 0.
  return static_cast<T>(static_cast<LD>(F::lxp(v, e - n)) * s);
}

// The next value up from x; from -x when down is set (PRED is -SUCC(-x)).
template <class T> T step(T x, bool down) {
  using F = Format<T>;
  T toward = down ? -x : x; // SUCC of toward, negated for PRED
  T result;
  if (toward == 0) {
    // Subnormals are stepped over: the neighbour of zero is the smallest normal value, 2^-126 for
    // float.
    result = F::kMinNormal;
  } else if (toward < 0) {
    // Going up from a negative value shrinks its magnitude, so the fraction of -toward is lowered
    // by one unit.
    int32_t e = F::exponent(toward);
    T m = F::lxp(-toward, -e);
    // At a power of two the values just below lie half as far apart, so subtracting kUnit would
    // skip one. For -1 in float: e = 1, m = 0.5, and the result is -(0.5 - 2^-25) * 2 = -(1 -
    // 2^-24). The smallest normal magnitude steps to zero, matching the zero case above.
    if (m == 0.5f)
      result = toward == -F::kMinNormal ? T(0) : -F::wide_lxp(F::kBelowHalf, e);
    else
      result = -F::wide_lxp(static_cast<T>(static_cast<LD>(m) - F::kUnit), e);
  } else {
    int32_t e = F::exponent(toward);
    // A fraction of all one bits becomes exactly 1 here, and scaling by e then yields the next
    // power of two without a separate case. For 1 in float: (0.5 + 2^-24) * 2 = 1 + 2^-23.
    T m = static_cast<T>(static_cast<LD>(F::lxp(toward, -e)) + F::kUnit);
    result = F::wide_lxp(m, e);
  }
  // The test for zero keeps PRED of the smallest normal value at +0 instead of -0.
  return down && result != 0 ? -result : result;
}

template <class T> T element(const void *array, int32_t index, int32_t stride, int part = 0) {
  // stride counts bytes from one element to the next, and the product is formed in pointer width
  // so that large arrays do not overflow 32 bits.
  const uint8_t *p = static_cast<const uint8_t *>(array) + static_cast<intptr_t>(index) * stride;
  if constexpr (sizeof(T) == sizeof(LD)) {
    // Extended parts lie 16 bytes apart in storage.
    return pli::load_extended(p + 16 * part);
  } else {
    T v;
    // Copied bytewise, so the array need not be aligned for T.
    std::memcpy(&v, p + sizeof(T) * part, sizeof(T));
    return v;
  }
}

// The accumulator of the single and double members is stored after every step.
template <class T> T reduce(const void *array, int32_t count, int32_t stride, bool product) {
  // An empty array, or a negative count, returns this start value: 1 for PROD, 0 for SUM.
  T acc = product ? 1 : 0;
  for (int32_t i = 0; i < count; ++i) {
    // Being extended, v pulls the operation into extended; the cast below then rounds back to T,
    // so the order of the elements can affect the result.
    LD v = element<T>(array, i, stride);
    acc = static_cast<T>(product ? acc * v : acc + v);
  }
  return acc;
}

template <class R, class T>
R reduce_complex(const void *array, int32_t count, int32_t stride, bool product) {
  T re = product ? 1 : 0, im = 0;
  for (int32_t i = 0; i < count; ++i) {
    LD a = element<T>(array, i, stride, 0);
    LD b = element<T>(array, i, stride, 1);
    if (product) {
      // Held aside because the next line still needs the old re. With 1 + 2i accumulated and 3 +
      // 4i next: re = 3 - 8 = -5, im = 4 + 6 = 10.
      T next_re = static_cast<T>(re * a - im * b);
      im = static_cast<T>(re * b + im * a);
      re = next_re;
    } else {
      re = static_cast<T>(re + a);
      im = static_cast<T>(im + b);
    }
  }
  return R{re, im};
}

} // namespace

extern "C" {

// In MN and MX the second operand is returned whenever the comparison fails, so with a NaN on
// either side, or with equal operands, the result is y. SR steps up and PR steps down.
#define PLI_FLOAT_BUILTINS(L, T)                                                                   \
  int32_t ORXPM##L##SI(T x) { return sign_of(x); }                                                 \
  T ORXPM##L##MN(T x, T y) { return x < y ? x : y; }                                               \
  T ORXPM##L##MX(T x, T y) { return x > y ? x : y; }                                               \
  T ORXPM##L##MD(T x, T y) { return mod(x, y); }                                                   \
  T ORXPM##L##RR(T x, int32_t n) { return round_bits(x, n); }                                      \
  T ORXPM##L##SR(T x) { return step(x, false); }                                                   \
  T ORXPM##L##PR(T x) { return step(x, true); }                                                    \
  T ORXPM##L##AP(const void *array, int32_t count, int32_t stride) {                               \
    return reduce<T>(array, count, stride, true);                                                  \
  }                                                                                                \
  T ORXPM##L##AS(const void *array, int32_t count, int32_t stride) {                               \
    return reduce<T>(array, count, stride, false);                                                 \
  }
PLI_FLOAT_BUILTINS(S, float)
PLI_FLOAT_BUILTINS(D, double)
PLI_FLOAT_BUILTINS(Q, long double)
#undef PLI_FLOAT_BUILTINS

float ORXPMSSB(float x, int32_t n) { return OK2SLXP(x, n); }
double ORXPMDSB(double x, int32_t n) { return OK2DLXP(x, n); }
long double ORXPMQSB(long double x, int32_t n) { return OK2QLXP(x, n); }

// The element is two adjacent parts of the part type, so stride has to cover both; no elements
// give 1 + 0i.
KBR_COMPLEX_S ORXPMTAP(const void *array, int32_t count, int32_t stride) {
  return reduce_complex<KBR_COMPLEX_S, float>(array, count, stride, true);
}
KBR_COMPLEX_D ORXPMEAP(const void *array, int32_t count, int32_t stride) {
  return reduce_complex<KBR_COMPLEX_D, double>(array, count, stride, true);
}
KBR_COMPLEX_Q ORXPMRAP(const void *array, int32_t count, int32_t stride) {
  return reduce_complex<KBR_COMPLEX_Q, LD>(array, count, stride, true);
}
KBR_COMPLEX_S ORXPMTAS(const void *array, int32_t count, int32_t stride) {
  return reduce_complex<KBR_COMPLEX_S, float>(array, count, stride, false);
}
KBR_COMPLEX_D ORXPMEAS(const void *array, int32_t count, int32_t stride) {
  return reduce_complex<KBR_COMPLEX_D, double>(array, count, stride, false);
}
KBR_COMPLEX_Q ORXPMRAS(const void *array, int32_t count, int32_t stride) {
  return reduce_complex<KBR_COMPLEX_Q, LD>(array, count, stride, false);
}

} // extern "C"
