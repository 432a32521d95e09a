// The mathematical entries. The single and double letters compute on the C
// library's extended-precision functions, the extended letters on quadruple
// precision (GCC's libquadmath); each rounds to its letter's precision.
#include "kbrws20_math.h"

#include <atomic>
#include <cmath>
#include <cstring>

#include <quadmath.h>

namespace {

// The entries outside the code families above, each by its full name.
// clang-format off
#define KBR_OTHER_ENTRIES(X) \
  X(OKTTABS) X(OKTEABS) X(OKTRABS) \
  X(OKTSXPI) X(OKTDXPI) X(OKTQXPI) \
  X(OKTSXPS) X(OKTDXPD) X(OKTQXPQ) \
  X(OKTTXPI) X(OKTEXPI) X(OKTRXPI) \
  X(OKTTXPT) X(OKTEXPE) X(OKTRXPR) \
  X(OK2SCEL) X(OK2DCEL) X(OK2QCEL) \
  X(OK2SFLR) X(OK2DFLR) X(OK2QFLR) \
  X(OK2SLXP) X(OK2DLXP) X(OK2QLXP)
// clang-format on

enum Entry : int {
// Each enumerator indexes its entry's counter in g_calls and its name in kNames. The code lists
// are expanded in the same order in both places, so OKTSSQT is 0, OKTDSQT 1, OKTQSQT 2 and OKTSLOG
// 3. kEntries comes last and so equals the number of entries.
#define KBR_ENUM3(code) E_OKTS##code, E_OKTD##code, E_OKTQ##code,
#define KBR_ENUM_C(code) E_OKTT##code, E_OKTE##code, E_OKTR##code,
#define KBR_ENUM_W(code) E_OKTE##code, E_OKTR##code,
#define KBR_ENUM1(name) E_##name,
  KBR_REAL1_CODES(KBR_ENUM3) KBR_REAL2_CODES(KBR_ENUM3) KBR_COMPLEX_CODES(KBR_ENUM_C)
      KBR_COMPLEX_WIDE_CODES(KBR_ENUM_W) KBR_OTHER_ENTRIES(KBR_ENUM1) kEntries
};

// The order of the lists here must match the enum, because kbrMathCalls finds a name's position in
// this table and reads the counter at the same position.
const char *const kNames[] = {
#define KBR_NAME3(code) "OKTS" #code, "OKTD" #code, "OKTQ" #code,
#define KBR_NAME_C(code) "OKTT" #code, "OKTE" #code, "OKTR" #code,
#define KBR_NAME_W(code) "OKTE" #code, "OKTR" #code,
#define KBR_NAME1(name) #name,
    KBR_REAL1_CODES(KBR_NAME3) KBR_REAL2_CODES(KBR_NAME3) KBR_COMPLEX_CODES(KBR_NAME_C)
        KBR_COMPLEX_WIDE_CODES(KBR_NAME_W) KBR_OTHER_ENTRIES(KBR_NAME1)};
// This catches a list missing from one of the two expansions, but not two lists that were swapped.
static_assert(sizeof kNames / sizeof kNames[0] == kEntries);

// A mathematical entry may run on several threads at once, hence the atomics. The counters have
// static storage and start at zero.
std::atomic<bool> g_counting{false};
std::atomic<uint32_t> g_calls[kEntries];

// Relaxed order is enough because no other data is published through the switch or the counters.
// While counting is off, an entry pays for one load only.
inline void count(Entry e) {
  if (g_counting.load(std::memory_order_relaxed))
    g_calls[e].fetch_add(1, std::memory_order_relaxed);
}

using LD = long double;
using QD = __float128;
using CLD = __complex__ long double;
using CQD = __complex128;

// One name for each function over extended and quadruple precision.
namespace fn {
// The operand's type picks the library: name(LD) goes to the C library, name(QD) to the
// libquadmath function whose name has a q appended. The templates below can thus be written once
// for both precisions.
#define KBR_OVERLOAD1(name)                                                                        \
  inline LD name(LD x) { return std::name(x); }                                                    \
  inline QD name(QD x) { return name##q(x); }
KBR_OVERLOAD1(sqrt)
KBR_OVERLOAD1(log)
KBR_OVERLOAD1(log10)
KBR_OVERLOAD1(log2)
KBR_OVERLOAD1(exp)
KBR_OVERLOAD1(sin)
KBR_OVERLOAD1(cos)
KBR_OVERLOAD1(tan)
KBR_OVERLOAD1(sinh)
KBR_OVERLOAD1(cosh)
KBR_OVERLOAD1(tanh)
KBR_OVERLOAD1(asin)
KBR_OVERLOAD1(acos)
KBR_OVERLOAD1(atan)
KBR_OVERLOAD1(atanh)
KBR_OVERLOAD1(erf)
KBR_OVERLOAD1(erfc)
KBR_OVERLOAD1(tgamma)
KBR_OVERLOAD1(trunc)
KBR_OVERLOAD1(nearbyint)
#undef KBR_OVERLOAD1
inline LD atan2(LD y, LD x) { return std::atan2(y, x); }
inline QD atan2(QD y, QD x) { return atan2q(y, x); }
inline LD fmod(LD x, LD y) { return std::fmod(x, y); }
inline QD fmod(QD x, QD y) { return fmodq(x, y); }
inline LD pow(LD x, LD y) { return std::pow(x, y); }
inline QD pow(QD x, QD y) { return powq(x, y); }
inline LD fma(LD x, LD y, LD z) { return std::fma(x, y, z); }
// to_radians and to_degrees need a true fused operation here: a separate multiply and add would
// round the product with the head before the tail could correct it.
inline QD fma(QD x, QD y, QD z) { return fmaq(x, y, z); }
} // namespace fn

// pi / 180 and 180 / pi as a head and a tail in each precision.
template <class W> struct Angle;
// Each head is a 64-bit integer times a power of two, so it fills the extended significand
// exactly. The tail holds the part of the constant below the head's last bit.
template <> struct Angle<LD> {
  static constexpr LD kRadHead = 0x8efa351294e9c8aep-69L;
  static constexpr LD kRadTail = 0xec5f66e9485c4d90p-137L;
  static constexpr LD kDegHead = 0xe52ee0d31e0fbdc3p-58L;
  static constexpr LD kDegTail = 0xa97537f40d257d73p-126L;
};
// Quadruple heads written as the exact sum of two extended values.
template <> struct Angle<QD> {
  // The second term ends in zero bits so that the sum is exact in the 113-bit significand. The
  // bits of kRadHead run from 2^-6 down to 2^-116, which is 111 bits; those of kDegHead run from
  // 2^5 down to 2^-107, which is exactly 113.
  static inline const QD kRadHead = QD(0x8efa351294e9c8aep-69L) + QD(0xec5f66e948600000p-137L);
  // Negative because the head was rounded up: its second term ends in ...48600000p-137, where the
  // extended tail has ...485c4d90p-137.
  static inline const QD kRadTail = -0xec9bfd21442bf928p-183L;
  static inline const QD kDegHead = QD(0xe52ee0d31e0fbdc3p-58L) + QD(0xa97537f40d280000p-126L);
  static inline const QD kDegTail = -0xa0a32df576820d04p-172L;
};

// The product with the tail is tiny, so its own rounding hardly matters; the fused step then adds
// it to the exact product with the head and rounds once.
template <class W> W to_radians(W degrees) {
  return fn::fma(degrees, Angle<W>::kRadHead, degrees * Angle<W>::kRadTail);
}
// Works as to_radians does. Its callers pass arctangents, so the angle is at most pi in magnitude.
template <class W> W to_degrees(W radians) {
  return fn::fma(radians, Angle<W>::kDegHead, radians * Angle<W>::kDegTail);
}

// x degrees as r + 90 * quadrant with r in [-45, 45] (exactly).
template <class W> W reduce_degrees(W x, int &quadrant) {
  // fmod is exact and keeps the sign of x, so r lies strictly between -360 and 360 however large x
  // is. Reducing in degrees avoids the error that a rounded multiple of pi would bring in.
  W r = fn::fmod(x, W(360));
  // q lies between -4 and 4. In the default rounding mode ties go to the even number: 45 gives q =
  // 0 and r = 45, while 135 gives q = 2 and r = -45.
  W q = fn::nearbyint(r / W(90));
  r -= W(90) * q;
  // The mask also brings negative quadrants into 0 to 3. For x = -100, q is -1 and r is -10, and
  // the quadrant becomes 3, so sin_degrees returns -cos(-10 degrees), about -0.985.
  quadrant = static_cast<int>(q) & 3;
  return r;
}

// Uses sin(r + 90q) to pick the function and sign. For 150, q is 2 and r is -30, so the result is
// -sin(-30 degrees) = 0.5. Multiples of 90 leave r = 0 and give exactly 0, 1 or -1.
template <class W> W sin_degrees(W x) {
  int q;
  W r = to_radians(reduce_degrees(x, q));
  switch (q) {
  case 0:
    return fn::sin(r);
  case 1:
    return fn::cos(r);
  case 2:
    return -fn::sin(r);
  default:
    return -fn::cos(r);
  }
}

// The same reduction shifted by one quadrant. For 60, q is 1 and r is -30, which gives -sin(-30
// degrees) = 0.5. For 90, r is 0 and the result is zero, which the cosine of a rounded pi / 2
// would not be.
template <class W> W cos_degrees(W x) {
  int q;
  W r = to_radians(reduce_degrees(x, q));
  switch (q) {
  case 0:
    return fn::cos(r);
  case 1:
    return -fn::sin(r);
  case 2:
    return -fn::cos(r);
  default:
    return fn::sin(r);
  }
}

// The tangent repeats every 180 degrees, so only the low bit of the quadrant counts. For 120, q is
// 1 and r is 30, giving -1 / tan(30 degrees), about -1.732. At 90, r is 0 and the division gives
// an infinity.
template <class W> W tan_degrees(W x) {
  int q;
  W r = to_radians(reduce_degrees(x, q));
  return (q & 1) ? W(-1) / fn::tan(r) : fn::tan(r);
}

// The mirror image of tan_degrees: odd quadrants need no division, and the poles lie at multiples
// of 180, where r is 0 in an even quadrant.
template <class W> W cotan_degrees(W x) {
  int q;
  W r = to_radians(reduce_degrees(x, q));
  return (q & 1) ? -fn::tan(r) : W(1) / fn::tan(r);
}

// The thread-safe form in every precision (quadruple has none).
LD log_gamma(LD x) {
  // The sign of gamma goes to a local instead of the global signgam and is then dropped, so the
  // result is the logarithm of gamma's absolute value.
  int sign;
  return lgammal_r(x, &sign);
}

// The functions of the real codes, in the working precision W: extended for
// the single and double letters, quadruple for the extended letter.
template <class W> W f_SQT(W x) { return fn::sqrt(x); }
template <class W> W f_LOG(W x) { return fn::log(x); }
template <class W> W f_LG1(W x) { return fn::log10(x); }
template <class W> W f_LG2(W x) { return fn::log2(x); }
template <class W> W f_EXP(W x) { return fn::exp(x); }
template <class W> W f_SIN(W x) { return fn::sin(x); }
template <class W> W f_COS(W x) { return fn::cos(x); }
template <class W> W f_TAN(W x) { return fn::tan(x); }
template <class W> W f_CTN(W x) { return W(1) / fn::tan(x); }
template <class W> W f_SND(W x) { return sin_degrees(x); }
template <class W> W f_CSD(W x) { return cos_degrees(x); }
template <class W> W f_TND(W x) { return tan_degrees(x); }
template <class W> W f_CTD(W x) { return cotan_degrees(x); }
template <class W> W f_SNH(W x) { return fn::sinh(x); }
template <class W> W f_CSH(W x) { return fn::cosh(x); }
template <class W> W f_TNH(W x) { return fn::tanh(x); }
template <class W> W f_ASN(W x) { return fn::asin(x); }
template <class W> W f_ACS(W x) { return fn::acos(x); }
template <class W> W f_ATN(W x) { return fn::atan(x); }
template <class W> W f_ATD(W x) { return to_degrees(fn::atan(x)); }
template <class W> W f_ATH(W x) { return fn::atanh(x); }
template <class W> W f_ERF(W x) { return fn::erf(x); }
template <class W> W f_ERC(W x) { return fn::erfc(x); }
template <class W> W f_GMA(W x) { return fn::tgamma(x); }
// Quadruple gamma where it does not overflow keeps the digits near the zeros
// at 1 and 2.
QD f_lgm(QD x) {
  // Gamma of 1000 is about 4e2564, well inside the quadruple range, so the product form cannot
  // overflow here. For x = 5 the result is log 24, about 3.178.
  if (x > 0 && x < 1000)
    return logq(fabsq(tgammaq(x)));
  // Written as a negated comparison so that a NaN takes this branch together with zero and
  // negative x. Infinity must leave here too, since the series below would compute infinity minus
  // infinity. These cases have extended precision only.
  if (!(x >= 1000) || isinfq(x))
    return log_gamma(static_cast<LD>(x));
  // Stirling's series; the first term left out is below 2^-90 of the value.
  static const QD half_log_two_pi = logq(2 * acosq(-1)) / 2;
  // The correction is 1/(12x) - 1/(360x^3) + 1/(1260x^5), nested in powers of r2. At x = 1000 the
  // next term, 1/(1680x^7), is about 6e-25 against a value near 5905.
  QD r = 1 / x, r2 = r * r;
  return (x - QD(0.5)) * logq(x) - x + half_log_two_pi +
         r * (QD(1) / 12 - r2 * (QD(1) / 360 - r2 / 1260));
}
// Unlike its neighbours, this one goes through quadruple precision for every letter, the single
// and double ones included.
template <class W> W f_LGM(W x) { return static_cast<W>(f_lgm(static_cast<QD>(x))); }
// Drops the fraction toward zero: -2.7 gives -2, where the floor entries give -3.
template <class W> W f_INT(W x) { return fn::trunc(x); }
template <class W> W f_AT2(W y, W x) { return fn::atan2(y, x); }
template <class W> W f_A2D(W y, W x) { return to_degrees(fn::atan2(y, x)); }
// The result takes the sign of x: operands -7 and 3 give -1.
template <class W> W f_MOD(W x, W y) { return fn::fmod(x, y); }

// The parts are set one at a time because forming a + b * i by arithmetic can lose signed zeros
// and turn infinities into NaN.
template <class C, class W> C make(W a, W b) {
  C z;
  __real__ z = a;
  __imag__ z = b;
  return z;
}

// The complex functions in extended and quadruple precision.
namespace cfn {
// Extended operands go to GCC's builtins and quadruple ones to libquadmath. cpow below exists in
// quadruple form only, as its callers widen with quad.
#define KBR_COMPLEX_OVERLOAD(name)                                                                 \
  inline CLD name(CLD z) { return __builtin_##name##l(z); }                                        \
  inline CQD name(CQD z) { return name##q(z); }
KBR_COMPLEX_OVERLOAD(csqrt)
KBR_COMPLEX_OVERLOAD(clog)
KBR_COMPLEX_OVERLOAD(cexp)
KBR_COMPLEX_OVERLOAD(csin)
KBR_COMPLEX_OVERLOAD(ccos)
KBR_COMPLEX_OVERLOAD(ctan)
KBR_COMPLEX_OVERLOAD(csinh)
KBR_COMPLEX_OVERLOAD(ccosh)
KBR_COMPLEX_OVERLOAD(ctanh)
KBR_COMPLEX_OVERLOAD(catanh)
KBR_COMPLEX_OVERLOAD(catan)
#undef KBR_COMPLEX_OVERLOAD
inline CQD cpow(CQD z, CQD w) { return cpowq(z, w); }
} // namespace cfn

template <class C> C c_SQT(C z) { return cfn::csqrt(z); }
template <class C> C c_LOG(C z) { return cfn::clog(z); }
template <class C> C c_EXP(C z) { return cfn::cexp(z); }
template <class C> C c_SIN(C z) { return cfn::csin(z); }
template <class C> C c_COS(C z) { return cfn::ccos(z); }
template <class C> C c_TAN(C z) { return cfn::ctan(z); }
template <class C> C c_SNH(C z) { return cfn::csinh(z); }
template <class C> C c_CSH(C z) { return cfn::ccosh(z); }
template <class C> C c_TNH(C z) { return cfn::ctanh(z); }
template <class C> C c_ATH(C z) { return cfn::catanh(z); }
template <class C> C c_ATN(C z) { return cfn::catan(z); }

// z ** n by repeated squaring.
template <class C> C power_int(C z, int32_t n) {
  // The magnitude is formed in unsigned arithmetic because negating the smallest int32_t would
  // overflow; here it correctly becomes 2^31.
  uint32_t m = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
  // With n = 0 the loop does not run and the result is 1 for every z, zero included.
  C result = make<C>(1.0L, 0.0L);
  C base = z;
  while (m != 0) {
    // base holds z to the power of the current bit's weight. For n = 5, binary 101, the result
    // takes z, skips z^2 and then takes z^4.
    if (m & 1)
      result *= base;
    m >>= 1;
    // No squaring after the last bit: it would be unused and could overflow although the power
    // itself does not, as for an extended z of 1e3000 and n = 1.
    if (m != 0)
      base *= base;
  }
  // A negative power is the reciprocal of the positive one, so there is a single division at the
  // end: 2 ** -3 is 1 / 8.
  return n < 0 ? make<C>(1.0L, 0.0L) / result : result;
}

// Rounds each part to the letter's type T. The casts are required, since narrowing inside braces
// does not compile.
template <class R, class T, class C> R pair(C w) {
  return R{static_cast<T>(__real__ w), static_cast<T>(__imag__ w)};
}

// Operands of the single and double letters in extended precision, of the
// extended letter in quadruple precision.
CLD wide(float a, float b) { return make<CLD, LD>(a, b); }
CLD wide(double a, double b) { return make<CLD, LD>(a, b); }
// This overload's return type is what moves the R entries to quadruple precision: the c_ functions
// and power_int take their working type from their argument.
CQD wide(LD a, LD b) { return make<CQD, QD>(a, b); }
// Complex powers of every letter work in quadruple precision: exp(w log z)
// leaves a small part of the result with few exact bits otherwise.
CQD quad(LD a, LD b) { return make<CQD, QD>(a, b); }

} // namespace

extern "C" {

// The operand widens exactly, and the final cast rounds to the letter's precision. Overflow can
// therefore arise in that cast: EXP of 100 is about 2.7e43, finite in extended precision but
// beyond the range of float.
#define KBR_DEFINE_REAL1(code)                                                                     \
  float OKTS##code(float x) {                                                                      \
    count(E_OKTS##code);                                                                           \
    return static_cast<float>(f_##code<LD>(x));                                                    \
  }                                                                                                \
  double OKTD##code(double x) {                                                                    \
    count(E_OKTD##code);                                                                           \
    return static_cast<double>(f_##code<LD>(x));                                                   \
  }                                                                                                \
  long double OKTQ##code(long double x) {                                                          \
    count(E_OKTQ##code);                                                                           \
    return static_cast<LD>(f_##code<QD>(x));                                                       \
  }
// Operands are passed on in order, whatever their names. For AT2 and A2D the first is the
// ordinate, so OKTDA2D(1, 0) is 90.
#define KBR_DEFINE_REAL2(code)                                                                     \
  float OKTS##code(float x, float y) {                                                             \
    count(E_OKTS##code);                                                                           \
    return static_cast<float>(f_##code<LD>(x, y));                                                 \
  }                                                                                                \
  double OKTD##code(double x, double y) {                                                          \
    count(E_OKTD##code);                                                                           \
    return static_cast<double>(f_##code<LD>(x, y));                                                \
  }                                                                                                \
  long double OKTQ##code(long double x, long double y) {                                           \
    count(E_OKTQ##code);                                                                           \
    return static_cast<LD>(f_##code<QD>(x, y));                                                    \
  }
// Defines the E and R entries only. The enum has no T constant for SQT and COS, so a T entry for
// them would not compile.
#define KBR_DEFINE_COMPLEX_WIDE(code)                                                              \
  KBR_COMPLEX_D OKTE##code(double a, double b) {                                                   \
    count(E_OKTE##code);                                                                           \
    return pair<KBR_COMPLEX_D, double>(c_##code(wide(a, b)));                                      \
  }                                                                                                \
  KBR_COMPLEX_Q OKTR##code(long double a, long double b) {                                         \
    count(E_OKTR##code);                                                                           \
    return pair<KBR_COMPLEX_Q, long double>(c_##code(wide(a, b)));                                 \
  }
#define KBR_DEFINE_COMPLEX(code)                                                                   \
  KBR_COMPLEX_S OKTT##code(float a, float b) {                                                     \
    count(E_OKTT##code);                                                                           \
    return pair<KBR_COMPLEX_S, float>(c_##code(wide(a, b)));                                       \
  }                                                                                                \
  KBR_DEFINE_COMPLEX_WIDE(code)

// The lists come from the header, so a code added there is declared, numbered, named and defined
// together; it only needs its f_ or c_ function above. The entries of KBR_OTHER_ENTRIES are
// defined by hand or by KBR_DEFINE_SCALING below.
KBR_REAL1_CODES(KBR_DEFINE_REAL1)
KBR_REAL2_CODES(KBR_DEFINE_REAL2)
KBR_COMPLEX_CODES(KBR_DEFINE_COMPLEX)
KBR_COMPLEX_WIDE_CODES(KBR_DEFINE_COMPLEX_WIDE)

float OKTTABS(float a, float b) {
  count(E_OKTTABS);
  // The modulus is computed in extended precision, so only the cast to float can overflow, as with
  // both parts at 3e38.
  return static_cast<float>(std::hypot(static_cast<LD>(a), static_cast<LD>(b)));
}
double OKTEABS(double a, double b) {
  count(E_OKTEABS);
  return static_cast<double>(std::hypot(static_cast<LD>(a), static_cast<LD>(b)));
}
long double OKTRABS(long double a, long double b) {
  count(E_OKTRABS);
  return static_cast<LD>(hypotq(a, b));
}

float OKTSXPI(float x, int32_t n) {
  count(E_OKTSXPI);
  // Every int32_t is exact in extended precision, so pow sees an integral exponent and accepts a
  // negative base: -2 to the power 3 is -8. An exponent of 0 gives 1.
  return static_cast<float>(fn::pow(static_cast<LD>(x), static_cast<LD>(n)));
}
double OKTDXPI(double x, int32_t n) {
  count(E_OKTDXPI);
  return static_cast<double>(fn::pow(static_cast<LD>(x), static_cast<LD>(n)));
}
long double OKTQXPI(long double x, int32_t n) {
  count(E_OKTQXPI);
  return static_cast<LD>(fn::pow(static_cast<QD>(x), static_cast<QD>(n)));
}
float OKTSXPS(float x, float y) {
  count(E_OKTSXPS);
  // A negative x with a y that is not an integer has no real power, and pow returns NaN.
  return static_cast<float>(fn::pow(static_cast<LD>(x), static_cast<LD>(y)));
}
double OKTDXPD(double x, double y) {
  count(E_OKTDXPD);
  return static_cast<double>(fn::pow(static_cast<LD>(x), static_cast<LD>(y)));
}
long double OKTQXPQ(long double x, long double y) {
  count(E_OKTQXPQ);
  return static_cast<LD>(fn::pow(static_cast<QD>(x), static_cast<QD>(y)));
}

KBR_COMPLEX_S OKTTXPI(float a, float b, int32_t n) {
  count(E_OKTTXPI);
  // wide makes this an extended-precision power, which leaves ample spare bits for a float result.
  return pair<KBR_COMPLEX_S, float>(power_int(wide(a, b), n));
}
// The double letter's integer power in quadruple precision: in extended
// precision the products of a power near the imaginary axis leave its real
// part with too few exact bits.
KBR_COMPLEX_D OKTEXPI(double a, double b, int32_t n) {
  count(E_OKTEXPI);
  return pair<KBR_COMPLEX_D, double>(power_int(quad(a, b), n));
}
KBR_COMPLEX_Q OKTRXPI(long double a, long double b, int32_t n) {
  count(E_OKTRXPI);
  // For long double operands wide already gives quadruple values, so this works in the same
  // precision as OKTEXPI.
  return pair<KBR_COMPLEX_Q, long double>(power_int(wide(a, b), n));
}
KBR_COMPLEX_S OKTTXPT(float a, float b, float c, float d) {
  count(E_OKTTXPT);
  // The base is a + bi and the exponent c + di. Going through the logarithm may leave a tiny
  // residue: i ** 2 can show a small imaginary part here, where power_int multiplies it out.
  return pair<KBR_COMPLEX_S, float>(cfn::cpow(quad(a, b), quad(c, d)));
}
KBR_COMPLEX_D OKTEXPE(double a, double b, double c, double d) {
  count(E_OKTEXPE);
  return pair<KBR_COMPLEX_D, double>(cfn::cpow(quad(a, b), quad(c, d)));
}
KBR_COMPLEX_Q OKTRXPR(long double a, long double b, long double c, long double d) {
  count(E_OKTRXPR);
  return pair<KBR_COMPLEX_Q, long double>(cfn::cpow(quad(a, b), quad(c, d)));
}

// No wider precision is needed: the standard overloads for T are used, and ceiling and floor are
// exact. ldexp rounds only when the result becomes denormal, and can overflow: 3 with n = 4 gives
// 48.
#define KBR_DEFINE_SCALING(L, T)                                                                   \
  T OK2##L##CEL(T x) {                                                                             \
    count(E_OK2##L##CEL);                                                                          \
    return std::ceil(x);                                                                           \
  }                                                                                                \
  T OK2##L##FLR(T x) {                                                                             \
    count(E_OK2##L##FLR);                                                                          \
    return std::floor(x);                                                                          \
  }                                                                                                \
  T OK2##L##LXP(T x, int32_t n) {                                                                  \
    count(E_OK2##L##LXP);                                                                          \
    return std::ldexp(x, n);                                                                       \
  }
KBR_DEFINE_SCALING(S, float)
KBR_DEFINE_SCALING(D, double)
KBR_DEFINE_SCALING(Q, long double)

void kbrSetMathCounting(int on) { g_counting = on != 0; }

// A linear search by exact, case-sensitive name; entry must be a valid terminated string.
int32_t kbrMathCalls(const char *entry) {
  for (int i = 0; i < kEntries; ++i)
    if (std::strcmp(kNames[i], entry) == 0)
      return static_cast<int32_t>(g_calls[i].load());
  // Distinct from an entry that was not called, which gives 0.
  return -1;
}

// Clears the counters one by one and leaves the counting switch as it is. Calls made by other
// threads meanwhile may survive in some counters, so reset while no counted calls are running.
void kbrResetMathCalls() {
  for (auto &c : g_calls)
    c = 0;
}

// The lists give 142: 78 real entries of one operand, 9 of two, 27 and 4 complex ones, and 24
// others.
int32_t kbrMathEntryCount() { return kEntries; }

} // extern "C"
