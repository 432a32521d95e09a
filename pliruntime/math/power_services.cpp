// Power services: a zero base with an exponent that is not positive and a
// negative real base with a non-integral exponent raise ERROR; a zero base
// with a positive exponent is +0 at once where the checks say so.
#include "math_checks.h"

using namespace pli::math;

namespace {

// n when y is a whole number in the signed 32-bit range (never for a NaN).
template <class T> bool integral(T y, int32_t &n) {
  // Tested before the cast, since converting an out-of-range value to int32_t is undefined. The
  // upper bound is exclusive at 2^31 because 2^31 - 1 has no exact float.
  if (!(y >= static_cast<T>(-0x1p31) && y < static_cast<T>(0x1p31)))
    return false;
  n = static_cast<int32_t>(y);
  // The cast truncates, so a fraction shows up here: 2.5 becomes 2, which differs from y.
  return static_cast<T>(n) == y;
}

template <int L, class T, class Int, class Real>
T real_power(T x, T y, Int int_service, Real base) {
  if (x == 0) {
    // Also taken for a base of -0, whose result is +0 whatever the exponent, and for a NaN
    // exponent.
    if (y > 0 || std::isnan(y))
      return 0;
    // Reached with y <= 0, so 0 ** 0 raises ERROR too.
    math_error(239, pick<L>(2, 3, 11));
  } else if (x < 0) {
    int32_t n;
    // A negative base has a real power for whole exponents, so those go to the integer service: -2
    // ** 3.0 runs as -2 ** 3. Whole numbers outside the 32-bit range count as not integral here.
    if (integral(y, n))
      return int_service(x, n);
    math_error(241, pick<L>(4, 5, 3));
  }
  // Positive bases arrive here directly, and so does a NaN base, which fails both comparisons
  // above.
  return base(x, y);
}

template <int L, class T> void check_complex_power(T a, T b, T c, T d) {
  if (a != 0 || b != 0)
    return;
  // Written as a negation so that a NaN imaginary exponent raises ERROR as well. Single has
  // separate details for the two cases, 6 and 4; the other precisions share one.
  if (!(d == 0))
    math_error(239, pick<L>(6, 7, 13));
  else if (c <= 0)
    math_error(239, pick<L>(4, 7, 13));
}

} // namespace

extern "C" {

float JOKTSXPI(float x, int32_t n) {
  // A zero base with a positive n passes on to the base entry, unlike in real_power and the
  // complex services below.
  if (x == 0 && n <= 0)
    math_error(239, 0);
  return OKTSXPI(x, n);
}

double JOKTDXPI(double x, int32_t n) {
  if (x == 0 && n <= 0)
    math_error(239, 1);
  return OKTDXPI(x, n);
}

long double JOKTQXPI(long double x, int32_t n) {
  if (x == 0 && n <= 0)
    math_error(239, 10);
  return OKTQXPI(x, n);
}

// The integer route is given the checked JOKT service; its zero test cannot fire from here, as
// real_power sends it negative bases.
float JOKTSXPS(float x, float y) { return real_power<0>(x, y, JOKTSXPI, OKTSXPS); }
double JOKTDXPD(double x, double y) { return real_power<1>(x, y, JOKTDXPI, OKTDXPD); }
long double JOKTQXPQ(long double x, long double y) {
  return real_power<2>(x, y, JOKTQXPI, OKTQXPQ);
}

// Here a zero base with positive n returns 0 + 0i without calling the base entry.
#define PLI_COMPLEX_INT_POWER(T, R, name, base, detail)                                            \
  R name(T a, T b, int32_t n) {                                                                    \
    if (a == 0 && b == 0) {                                                                        \
      if (n > 0)                                                                                   \
        return R{0, 0};                                                                            \
      math_error(239, detail);                                                                     \
    }                                                                                              \
    return base(a, b, n);                                                                          \
  }
PLI_COMPLEX_INT_POWER(float, KBR_COMPLEX_S, JOKTTXPI, OKTTXPI, 4)
PLI_COMPLEX_INT_POWER(double, KBR_COMPLEX_D, JOKTEXPI, OKTEXPI, 5)
PLI_COMPLEX_INT_POWER(long double, KBR_COMPLEX_Q, JOKTRXPI, OKTRXPI, 12)
#undef PLI_COMPLEX_INT_POWER

KBR_COMPLEX_S JOKTTXPT(float a, float b, float c, float d) {
  check_complex_power<0>(a, b, c, d);
  return OKTTXPT(a, b, c, d);
}

KBR_COMPLEX_D JOKTEXPE(double a, double b, double c, double d) {
  check_complex_power<1>(a, b, c, d);
  return OKTEXPE(a, b, c, d);
}

KBR_COMPLEX_Q JOKTRXPR(long double a, long double b, long double c, long double d) {
  check_complex_power<2>(a, b, c, d);
  return OKTRXPR(a, b, c, d);
}

} // extern "C"
