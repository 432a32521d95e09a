// Callable math services of complex operands z = a + bi: the checks of each
// function, then the base library entry. Single SQRT and COS are computed
// through the double and extended entries and rounded part by part.
#include "math_checks.h"

using namespace pli::math;

namespace {

// Bounds of a hyperbolic argument and of the real part of EXP.
template <int L> auto hyperbolic_bound() { return limit<L>(89.76f, 710.82, 11357.56L); }
// About ln 2 below the hyperbolic bounds (89.76 - 89.06 = 0.70), since sinh and cosh of a large
// argument are close to half of e^x.
template <int L> auto exp_bound() { return limit<L>(89.06f, 710.12, 11356.87L); }

// Fills the check slot of PLI_COMPLEX_WIDE for SQT, so every operand reaches the base entry.
template <int L, class T> void check_none(T, T) {}

template <int L, class T> void check_LOG(T a, T b) {
  // -0 compares equal to 0, so a zero of either sign in both parts raises ERROR.
  if (a == 0 && b == 0)
    math_error(167, pick<L>(13, 14, 15));
}

template <int L, class T> void check_EXP(T a, T b) {
  // e^(a + bi) = e^a * (cos b + i sin b): b is held to the circular bound and a to the exponential
  // one.
  if (std::fabs(b) >= circular_bound<L>())
    math_error(239, pick<L>(18, 19, 20));
  // The magnitude is tested, so a strongly negative real part such as -100 in single raises ERROR
  // just as +100 does.
  if (std::fabs(a) > exp_bound<L>())
    math_error(167, pick<L>(7, 8, 9));
}

// sin(a + bi) = sin a cosh b + i cos a sinh b, so the roles are the reverse of EXP: a is the
// circular argument and b the hyperbolic one. COS has the same structure and shares this check.
template <int L, class T> void check_SIN(T a, T b) {
  if (std::fabs(a) >= circular_bound<L>())
    math_error(241, pick<L>(29, 30, 31));
  if (std::fabs(b) > hyperbolic_bound<L>())
    math_error(167, pick<L>(22, 23, 24));
}

// The imaginary part goes unchecked: tan(a + bi) tends to i or -i as |b| grows instead of
// overflowing.
template <int L, class T> void check_TAN(T a, T) {
  if (std::fabs(a) >= circular_bound<L>())
    math_error(183, pick<L>(3, 4, 5));
}

// Mirror image of check_SIN: here b is the circular argument and a the hyperbolic one. CSH uses it
// too and so reports the same codes.
template <int L, class T> void check_SNH(T a, T b) {
  if (std::fabs(b) >= circular_bound<L>())
    math_error(181, pick<L>(14, 15, 16));
  if (std::fabs(a) > hyperbolic_bound<L>())
    math_error(167, pick<L>(16, 17, 18));
}

// Only the extended member checks the real part.
template <int L, class T> void check_TNH(T a, T b) {
  if (std::fabs(b) >= circular_bound<L>())
    math_error(239, pick<L>(24, 25, 26));
  // L is known at compile time, so a plain 4 is enough where other checks need pick.
  if (L == 2 && std::fabs(a) > hyperbolic_bound<L>())
    math_error(185, 4);
}

template <int L, class T> void check_ATH(T a, T b) {
  // The inverse hyperbolic tangent has its poles at +1 and -1 on the real axis; other real values
  // are let through, even beyond 1.
  if (b == 0 && (a == 1 || a == -1))
    math_error(163, pick<L>(22, 23, 24));
}

template <int L, class T> void check_ATN(T a, T b) {
  // The same poles turned onto the imaginary axis: +i and -i.
  if (a == 0 && (b == 1 || b == -1))
    math_error(239, pick<L>(8, 9, 14));
}

KBR_COMPLEX_S narrow(double re, double im) {
  return {static_cast<float>(re), static_cast<float>(im)};
}

} // namespace

extern "C" {

// Makes the double and extended entries; the template argument selects both bounds and detail
// codes. A function whose single entry is written by hand uses this macro directly.
#define PLI_COMPLEX_WIDE(code, check)                                                              \
  KBR_COMPLEX_D JOKTE##code(double a, double b) {                                                  \
    check<1>(a, b);                                                                                \
    return OKTE##code(a, b);                                                                       \
  }                                                                                                \
  KBR_COMPLEX_Q JOKTR##code(long double a, long double b) {                                        \
    check<2>(a, b);                                                                                \
    return OKTR##code(a, b);                                                                       \
  }
#define PLI_COMPLEX(code, check)                                                                   \
  KBR_COMPLEX_S JOKTT##code(float a, float b) {                                                    \
    check<0>(a, b);                                                                                \
    return OKTT##code(a, b);                                                                       \
  }                                                                                                \
  PLI_COMPLEX_WIDE(code, check)

// Expands to JOKTTLOG, JOKTELOG and JOKTRLOG, which call OKTTLOG, OKTELOG and OKTRLOG after the
// check.
PLI_COMPLEX(LOG, check_LOG)
PLI_COMPLEX(EXP, check_EXP)
PLI_COMPLEX(SIN, check_SIN)
PLI_COMPLEX(TAN, check_TAN)
PLI_COMPLEX(SNH, check_SNH)
PLI_COMPLEX(CSH, check_SNH)
PLI_COMPLEX(TNH, check_TNH)
PLI_COMPLEX(ATH, check_ATH)
PLI_COMPLEX(ATN, check_ATN)
PLI_COMPLEX_WIDE(SQT, check_none)
PLI_COMPLEX_WIDE(COS, check_SIN)

KBR_COMPLEX_S JOKTTSQT(float a, float b) {
  KBR_COMPLEX_D w = OKTESQT(a, b);
  return narrow(w.re, w.im);
}

KBR_COMPLEX_S JOKTTCOS(float a, float b) {
  // Checked as single before widening, so the single bounds and detail codes apply although the
  // cosine is computed in extended.
  check_SIN<0>(a, b);
  KBR_COMPLEX_Q w = OKTRCOS(a, b);
  // Converted straight from extended; passing through narrow() would round to double first and so
  // round twice.
  return {static_cast<float>(w.re), static_cast<float>(w.im)};
}

float JOKTTABS(float a, float b) { return OKTTABS(a, b); }
double JOKTEABS(double a, double b) { return OKTEABS(a, b); }
long double JOKTRABS(long double a, long double b) { return OKTRABS(a, b); }

} // extern "C"
