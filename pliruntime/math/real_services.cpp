// Callable math services of real operands: the checks of each function, then
// the base library entry; the scaling services go straight to theirs.
#include "math_checks.h"

using namespace pli::math;

namespace {

// Stands in for functions that take every operand, so that they can use the same macro as the
// checked ones.
template <int L, class T> void check_none(T) {}

template <int L, class T> void check_SQT(T x) {
  // -0 and NaN both fail this comparison and go on to the base entry.
  if (x < 0)
    math_error(241, pick<L>(0, 1, 2));
}

template <int L, class T> void check_LOG(T x) {
  // Zero raises ERROR in single and double, while in extended it is passed to the base entry.
  if (L == 2 ? x < 0 : x <= 0)
    math_error(241, pick<L>(4, 5, 3));
}

// Used by LG1 and LG2. Unlike check_LOG it treats zero apart from negative values, with its own
// subcode, and does so in all three precisions.
template <int L, class T> void check_LG1(T x) {
  if (x < 0)
    math_error(241, pick<L>(4, 5, 3));
  if (x == 0)
    math_error(239, pick<L>(27, 28, 29));
}

template <int L, class T> void check_SIN(T x) {
  // The bound itself is refused: 2^63 raises ERROR in double and the next smaller value passes. An
  // infinity is caught as well, but a NaN compares false and passes.
  if (std::fabs(x) >= circular_bound<L>())
    math_error(241, pick<L>(6, 7, 17));
}

// Same bound as check_SIN with details of its own, so the report tells TAN from SIN and COS.
template <int L, class T> void check_TAN(T x) {
  if (std::fabs(x) >= circular_bound<L>())
    math_error(241, pick<L>(8, 9, 22));
}

// The cotangent has a pole at zero. No upper bound is set for this form; check_CTN adds one for
// its own.
template <int L, class T> void check_CTD(T x) {
  if (x == 0)
    math_error(167, pick<L>(29, 30, 31));
}

template <int L, class T> void check_CTN(T x) {
  if (std::fabs(x) >= circular_bound<L>())
    math_error(241, pick<L>(26, 27, 28));
  // Shares the zero test with CTD, so a zero argument reports the same subcode and detail from
  // either function.
  check_CTD<L>(x);
}

// The single limit is exclusive, the double and extended ones inclusive.
template <int L, class T> void check_SNH(T x) {
  T a = std::fabs(x);
  // L decides which comparison runs. The zeros passed to limit fill places that are not compared:
  // for single the second limit would be 0, but that branch is not evaluated. So 89.41 passes in
  // single, whereas 710.47 raises ERROR in double.
  if (L == 0 ? a > limit<0>(89.41f, 0, 0) : a >= limit<L>(0, 710.47, 11357.22L))
    math_error(241, pick<L>(23, 24, 25));
}

template <int L, class T> void check_ASN(T x) {
  // The end points are allowed, since the arc sine and arc cosine of +1 and -1 are finite. ACS
  // uses this check too.
  if (std::fabs(x) > 1)
    math_error(241, pick<L>(18, 19, 20));
}

template <int L, class T> void check_ATH(T x) {
  // Here the end points are refused, because the inverse hyperbolic tangent is infinite at +1 and
  // -1.
  if (std::fabs(x) >= 1)
    math_error(241, pick<L>(14, 15, 16));
}

template <int L, class T> void check_AT2(T y, T x) {
  // The angle is undefined when both operands are zero; a single zero is an ordinary point on an
  // axis. The test is symmetric, so the operand names x, y in PLI_REAL2 make no difference to it.
  if (y == 0 && x == 0)
    math_error(241, pick<L>(10, 11, 21));
}

// Common to GMA and LGM, which differ in the upper limit they pass. Zero and every negative value
// are refused, not just the poles at the whole numbers. The lower check uses subcode 167 in
// extended and 177 in the other two, so the subcode depends on the precision.
template <int L, class T> void check_gamma(T x, T top) {
  if (x > top)
    math_error(239, pick<L>(21, 22, 23));
  if (x <= 0)
    math_error(L == 2 ? 167 : 177, pick<L>(15, 16, 3));
}

template <int L, class T> void check_GMA(T x) {
  // Gamma grows like a factorial: at 35.04 it is about 3.4e38, close to the largest float. The
  // limit itself passes, as the comparison in check_gamma is strict. The cast gives both arguments
  // the type T, which template deduction requires.
  check_gamma<L>(x, static_cast<T>(limit<L>(35.04f, 171.62, 171.6243L)));
}

// The extended limit is a double constant.
template <int L, class T> void check_LGM(T x) {
  // The logarithm of gamma grows roughly as x * ln x, so its limit lies far higher than that of
  // GMA: 4.085E36 in single, where the result nears the largest float.
  check_gamma<L>(x, static_cast<T>(limit<L>(4.085E36f, 2.559E305, 0x1p1014)));
}

// Needed because PLI_REAL2 calls a check with two operands and check_none above takes one. A zero
// divisor is therefore left to the base entry.
template <int L, class T> void check_MOD(T, T) {}

} // namespace

extern "C" {

// One line per function below gives three entries, for example JOKTSSQT, JOKTDSQT and JOKTQSQT.
// The check gets L explicitly and T from the operand, so L has to match the type written in the
// macro: 0 float, 1 double, 2 long double.
#define PLI_REAL1(code, check)                                                                     \
  float JOKTS##code(float x) {                                                                     \
    check<0>(x);                                                                                   \
    return OKTS##code(x);                                                                          \
  }                                                                                                \
  double JOKTD##code(double x) {                                                                   \
    check<1>(x);                                                                                   \
    return OKTD##code(x);                                                                          \
  }                                                                                                \
  long double JOKTQ##code(long double x) {                                                         \
    check<2>(x);                                                                                   \
    return OKTQ##code(x);                                                                          \
  }
#define PLI_REAL2(code, check)                                                                     \
  float JOKTS##code(float x, float y) {                                                            \
    check<0>(x, y);                                                                                \
    return OKTS##code(x, y);                                                                       \
  }                                                                                                \
  double JOKTD##code(double x, double y) {                                                         \
    check<1>(x, y);                                                                                \
    return OKTD##code(x, y);                                                                       \
  }                                                                                                \
  long double JOKTQ##code(long double x, long double y) {                                          \
    check<2>(x, y);                                                                                \
    return OKTQ##code(x, y);                                                                       \
  }

// Functions listed with the same check report identical codes: LG1 with LG2, SIN with COS, SNH
// with CSH, ASN with ACS, AT2 with A2D. Giving one of a pair its own code needs a separate check.
PLI_REAL1(SQT, check_SQT)
PLI_REAL1(LOG, check_LOG)
PLI_REAL1(LG1, check_LG1)
PLI_REAL1(LG2, check_LG1)
PLI_REAL1(SIN, check_SIN)
PLI_REAL1(COS, check_SIN)
PLI_REAL1(TAN, check_TAN)
PLI_REAL1(CTN, check_CTN)
PLI_REAL1(SND, check_none)
PLI_REAL1(CSD, check_none)
PLI_REAL1(TND, check_none)
PLI_REAL1(CTD, check_CTD)
PLI_REAL1(SNH, check_SNH)
PLI_REAL1(CSH, check_SNH)
PLI_REAL1(TNH, check_none)
PLI_REAL1(ASN, check_ASN)
PLI_REAL1(ACS, check_ASN)
PLI_REAL1(ATN, check_none)
PLI_REAL1(ATD, check_none)
PLI_REAL1(ATH, check_ATH)
PLI_REAL1(ERF, check_none)
PLI_REAL1(ERC, check_none)
PLI_REAL1(GMA, check_GMA)
PLI_REAL1(LGM, check_LGM)
PLI_REAL1(INT, check_none)
PLI_REAL2(AT2, check_AT2)
PLI_REAL2(A2D, check_AT2)
PLI_REAL2(MOD, check_MOD)

// Below the lower limit the value is +0 without the base entry.
#define PLI_EXP(T, name, base, low, high, detail)                                                  \
  T name(T x) {                                                                                    \
    if (x < low)                                                                                   \
      return 0;                                                                                    \
    if (x >= high)                                                                                 \
      math_error(193, detail);                                                                     \
    return base(x);                                                                                \
  }
PLI_EXP(float, JOKTSEXP, OKTSEXP, -87.33f, 88.73f, 11)
PLI_EXP(double, JOKTDEXP, OKTDEXP, -708.39, 709.79, 12)
PLI_EXP(long double, JOKTQEXP, OKTQEXP, -11355.13L, 11356.53L, 13)

float JOK2SCEL(float x) { return OK2SCEL(x); }
// The rounding and scaling entries add nothing to the base call, whatever the operand.
double JOK2DCEL(double x) { return OK2DCEL(x); }
long double JOK2QCEL(long double x) { return OK2QCEL(x); }
float JOK2SFLR(float x) { return OK2SFLR(x); }
double JOK2DFLR(double x) { return OK2DFLR(x); }
long double JOK2QFLR(long double x) { return OK2QFLR(x); }
// round_bits() and step() in the float built-ins get their scaling from these three, so a check
// that raised ERROR here would also reach ROUND, SUCC and PRED.
float JOK2SLXP(float x, int32_t n) { return OK2SLXP(x, n); }
double JOK2DLXP(double x, int32_t n) { return OK2DLXP(x, n); }
long double JOK2QLXP(long double x, int32_t n) { return OK2QLXP(x, n); }

} // extern "C"
