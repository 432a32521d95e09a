// The callable math services' checks: which ERROR each operand raises, that
// a returning raise goes on to the next check and to the base entry, and the
// shortcuts that answer without the base entry (watched by its call counter).
#include "pli_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

using namespace plitest;

namespace {

using Raise = std::pair<int, int>; // ERROR subcode, detail
// Shared between watch, which appends in the order of the raises, and the tests that read it. The
// fixture does not clear it: run does so before each case, and a test that inspects it directly
// has to clear it first, or pairs from earlier tests would still be there.
std::vector<Raise> g_raised;

// Ignores its argument and reads the condition from the record that ORXPERNG returns. It returns
// normally, so the service under test carries on after the raise; that is why one call can leave
// two pairs here. The group goes first, so {241, 1} in the tables means group 241 with subcode 1.
void watch(const void *) {
  PLI_CONDITION_RECORD *r = ORXPERNG();
  EXPECT_EQ(r->code, PLI_ERROR);
  g_raised.emplace_back(r->group, r->subcode);
}

// The signal watch is a member, so it is in place before SetUp and stays until after TearDown,
// covering the whole test body. Counting and zeroed counters are set up for each test, so a test
// may switch counting off itself without disturbing the next one.
class MathServices : public ::testing::Test {
protected:
  void SetUp() override {
    kbrSetMathCounting(1);
    kbrResetMathCalls();
  }
  void TearDown() override { kbrSetMathCounting(0); }
  SignalWatch signals{watch};
};

const double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Case {
  const char *what;
  std::function<void()> call;
  // The exact sequence expected, compared as a whole: an empty list means that no raise may
  // happen, and two pairs must come in the order written.
  std::vector<Raise> raised;
  const char *base; // the base entry that must be called once, or nullptr for none
};

void run(const std::vector<Case> &cases) {
  for (const Case &c : cases) {
    // Both resets are needed for each case because tables name the same entry repeatedly: without
    // them SSQT(-1) would find the OKTSSQT call of SSQT(-0) still counted and see 2 instead of 1.
    g_raised.clear();
    kbrResetMathCalls();
    c.call();
    EXPECT_EQ(g_raised, c.raised) << c.what;
    // A null base leaves the counters unchecked; it does not prove that nothing was called. The
    // tests that need a count of zero ask calls or kbrMathCalls themselves.
    if (c.base != nullptr) {
      EXPECT_EQ(kbrMathCalls(c.base), 1) << c.what << " calls " << c.base;
    }
  }
}

// Total of base-entry calls across every entry named.
int calls(std::initializer_list<const char *> names) {
  int n = 0;
  // Pass only names that have a counter. kbrMathCalls answers -1 for a name without one, such as
  // OKTTSQT, so that -1 and one real call elsewhere would add up to 0 and look like no call at
  // all.
  for (const char *name : names)
    n += kbrMathCalls(name);
  return n;
}

// Rows that raise still name a base entry, since the service goes on to it once the handler
// returns. Limits are bracketed from both sides where possible: DGMA accepts 171.62 and raises at
// 171.63, QLGM accepts 2^1014 and raises at 2^1015. The precisions do not share all their rules:
// DLOG(0) raises but QLOG(0) does not, and 2^63 is too large for DSIN but not for QSIN. The
// negative operand of QCOS shows that the limit applies to the magnitude.
TEST_F(MathServices, RealChecks) {
  run({
      {"SSQT(-0)", [] { JOKTSSQT(-0.0f); }, {}, "OKTSSQT"},
      {"DSQT(-1)", [] { JOKTDSQT(-1); }, {{241, 1}}, "OKTDSQT"},
      {"QSQT(-1)", [] { JOKTQSQT(-1); }, {{241, 2}}, "OKTQSQT"},
      {"SSQT(-1)", [] { JOKTSSQT(-1); }, {{241, 0}}, "OKTSSQT"},
      {"DLOG(0)", [] { JOKTDLOG(0); }, {{241, 5}}, "OKTDLOG"},
      {"SLOG(-2)", [] { JOKTSLOG(-2); }, {{241, 4}}, "OKTSLOG"},
      {"QLOG(0)", [] { JOKTQLOG(0); }, {}, "OKTQLOG"},
      {"QLOG(-1)", [] { JOKTQLOG(-1); }, {{241, 3}}, "OKTQLOG"},
      {"QLG1(0)", [] { JOKTQLG1(0); }, {{239, 29}}, "OKTQLG1"},
      {"SLG1(0)", [] { JOKTSLG1(0); }, {{239, 27}}, "OKTSLG1"},
      {"DLG2(0)", [] { JOKTDLG2(0); }, {{239, 28}}, "OKTDLG2"},
      {"DLG2(-3)", [] { JOKTDLG2(-3); }, {{241, 5}}, "OKTDLG2"},
      {"DEXP(-708.39)", [] { JOKTDEXP(-708.39); }, {}, "OKTDEXP"},
      {"DEXP(709.79)", [] { JOKTDEXP(709.79); }, {{193, 12}}, "OKTDEXP"},
      {"SEXP(88.73)", [] { JOKTSEXP(88.73f); }, {{193, 11}}, "OKTSEXP"},
      {"QEXP(11356.53)", [] { JOKTQEXP(11356.53L); }, {{193, 13}}, "OKTQEXP"},
      {"DSIN(2^63)", [] { JOKTDSIN(0x1p63); }, {{241, 7}}, "OKTDSIN"},
      {"QSIN(2^63)", [] { JOKTQSIN(0x1p63L); }, {}, "OKTQSIN"},
      {"QCOS(2^64)", [] { JOKTQCOS(-0x1p64L); }, {{241, 17}}, "OKTQCOS"},
      {"STAN(2^63)", [] { JOKTSTAN(0x1p63f); }, {{241, 8}}, "OKTSTAN"},
      {"QTAN(2^64)", [] { JOKTQTAN(0x1p64L); }, {{241, 22}}, "OKTQTAN"},
      {"DCTN(0)", [] { JOKTDCTN(0); }, {{167, 30}}, "OKTDCTN"},
      {"SCTN(2^63)", [] { JOKTSCTN(0x1p63f); }, {{241, 26}}, "OKTSCTN"},
      {"QCTD(0)", [] { JOKTQCTD(0); }, {{167, 31}}, "OKTQCTD"},
      {"DSND(1e300)", [] { JOKTDSND(1e300); }, {}, "OKTDSND"},
      {"SSNH(89.41)", [] { JOKTSSNH(89.41f); }, {}, "OKTSSNH"},
      {"SCSH(89.42)", [] { JOKTSCSH(89.42f); }, {{241, 23}}, "OKTSCSH"},
      {"DSNH(710.47)", [] { JOKTDSNH(710.47); }, {{241, 24}}, "OKTDSNH"},
      {"QCSH(-11357.22)", [] { JOKTQCSH(-11357.22L); }, {{241, 25}}, "OKTQCSH"},
      {"DATH(1)", [] { JOKTDATH(1); }, {{241, 15}}, "OKTDATH"},
      {"DATH(-1)", [] { JOKTDATH(-1); }, {{241, 15}}, "OKTDATH"},
      {"DASN(1)", [] { JOKTDASN(1); }, {}, "OKTDASN"},
      {"DACS(-1)", [] { JOKTDACS(-1); }, {}, "OKTDACS"},
      {"QACS(1.5)", [] { JOKTQACS(1.5L); }, {{241, 20}}, "OKTQACS"},
      {"SAT2(0,0)", [] { JOKTSAT2(0, 0); }, {{241, 10}}, "OKTSAT2"},
      {"SA2D(0,0)", [] { JOKTSA2D(0, 0); }, {{241, 10}}, "OKTSA2D"},
      {"SAT2(0,1)", [] { JOKTSAT2(0, 1); }, {}, "OKTSAT2"},
      {"SA2D(1,0)", [] { JOKTSA2D(1, 0); }, {}, "OKTSA2D"},
      {"QAT2(0,0)", [] { JOKTQAT2(0, 0); }, {{241, 21}}, "OKTQAT2"},
      {"DGMA(0)", [] { JOKTDGMA(0); }, {{177, 16}}, "OKTDGMA"},
      {"DGMA(-0.5)", [] { JOKTDGMA(-0.5); }, {{177, 16}}, "OKTDGMA"},
      {"DGMA(171.62)", [] { JOKTDGMA(171.62); }, {}, "OKTDGMA"},
      {"DGMA(171.63)", [] { JOKTDGMA(171.63); }, {{239, 22}}, "OKTDGMA"},
      {"SGMA(35.05)", [] { JOKTSGMA(35.05f); }, {{239, 21}}, "OKTSGMA"},
      {"QGMA(0)", [] { JOKTQGMA(0); }, {{167, 3}}, "OKTQGMA"},
      {"QGMA(171.6244)", [] { JOKTQGMA(171.6244L); }, {{239, 23}}, "OKTQGMA"},
      {"SLGM(5E36)", [] { JOKTSLGM(5E36f); }, {{239, 21}}, "OKTSLGM"},
      {"DLGM(3E305)", [] { JOKTDLGM(3E305); }, {{239, 22}}, "OKTDLGM"},
      {"QLGM(2^1014)", [] { JOKTQLGM(0x1p1014L); }, {}, "OKTQLGM"},
      {"QLGM(2^1015)", [] { JOKTQLGM(0x1p1015L); }, {{239, 23}}, "OKTQLGM"},
      {"QLGM(-1)", [] { JOKTQLGM(-1); }, {{167, 3}}, "OKTQLGM"},
      {"DMOD(-7,2)", [] { EXPECT_EQ(JOKTDMOD(-7, 2), -1); }, {}, "OKTDMOD"},
      {"QINT(-2.5)", [] { EXPECT_EQ(JOKTQINT(-2.5L), -2); }, {}, "OKTQINT"},
  });
}

// Ordered comparisons with NaN are false, so a check written as "x beyond the limit" lets NaN
// pass, while the negated form "not within the limit" would raise. This test keeps rewritten
// checks from changing that.
TEST_F(MathServices, NaNRaisesNothingInAnyRealService) {
  float s = std::numeric_limits<float>::quiet_NaN();
  long double q = std::numeric_limits<long double>::quiet_NaN();
  g_raised.clear();
// The code is pasted into the service name, so EXP calls JOKTSEXP, JOKTDEXP and JOKTQEXP. The KBR
// lists apply the macro to each of their codes, which brings a service added to a list under this
// test without an edit here.
#define PLI_NAN1(code)                                                                             \
  JOKTS##code(s);                                                                                  \
  JOKTD##code(kNaN);                                                                               \
  JOKTQ##code(q);
#define PLI_NAN2(code)                                                                             \
  JOKTS##code(s, s);                                                                               \
  JOKTD##code(kNaN, kNaN);                                                                         \
  JOKTQ##code(q, q);
  KBR_REAL1_CODES(PLI_NAN1)
  KBR_REAL2_CODES(PLI_NAN2)
#undef PLI_NAN1
#undef PLI_NAN2
  EXPECT_TRUE(g_raised.empty());
  // Shows that the list really ran and that NaN did not take the shortcut by which DEXP answers
  // zero for very low operands.
  EXPECT_EQ(kbrMathCalls("OKTDEXP"), 1);
  EXPECT_TRUE(std::isnan(JOKTDSIN(kNaN)));
}

TEST_F(MathServices, ExpBelowTheLowerLimitIsZeroWithoutTheBaseEntry) {
  kbrResetMathCalls();
  double d = JOKTDEXP(-708.40);
  EXPECT_EQ(d, 0.0);
  // Needed beside the comparison above, because -0.0 compares equal to 0.0.
  EXPECT_FALSE(std::signbit(d));
  EXPECT_EQ(JOKTSEXP(-87.34f), 0.0f);
  EXPECT_EQ(JOKTQEXP(-11355.14L), 0.0L);
  // Has to stay ahead of the -708.39 call, which does reach OKTDEXP. Together the two operands
  // place the double limit between -708.40 and -708.39.
  EXPECT_EQ(calls({"OKTSEXP", "OKTDEXP", "OKTQEXP"}), 0);
  EXPECT_GT(JOKTDEXP(-708.39), 0.0); // the limit itself goes to the base entry
  EXPECT_EQ(kbrMathCalls("OKTDEXP"), 1);
}

// Where two pairs are listed, the part used as an angle is checked before the part that sets the
// size. ESNH(711+2^63i) raises {181, 15} for the imaginary part, then {167, 17} for the real one;
// for TSIN the parts swap roles, so 2^63 in the real part raises first and 100 in the imaginary
// part second. TCOS and TSQT are counted under OKTRCOS and OKTESQT, the wider entries that do
// their work.
TEST_F(MathServices, ComplexChecks) {
  const double big = 0x1p63;
  run({
      {"ELOG(0+0i)", [] { JOKTELOG(0, 0); }, {{167, 14}}, "OKTELOG"},
      {"ELOG(0+1i)", [] { JOKTELOG(0, 1); }, {}, "OKTELOG"},
      {"TLOG(0+0i)", [] { JOKTTLOG(0, 0); }, {{167, 13}}, "OKTTLOG"},
      {"RLOG(0+0i)", [] { JOKTRLOG(0, 0); }, {{167, 15}}, "OKTRLOG"},
      {"EATH(1+0i)", [] { JOKTEATH(1, 0); }, {{163, 23}}, "OKTEATH"},
      {"EATH(-1+0i)", [] { JOKTEATH(-1, 0); }, {{163, 23}}, "OKTEATH"},
      {"EATH(1+1i)", [] { JOKTEATH(1, 1); }, {}, "OKTEATH"},
      {"RATN(0-1i)", [] { JOKTRATN(0, -1); }, {{239, 14}}, "OKTRATN"},
      {"TATN(0+1i)", [] { JOKTTATN(0, 1); }, {{239, 8}}, "OKTTATN"},
      {"TSIN(2^63+100i)", [] { JOKTTSIN(0x1p63f, 100); }, {{241, 29}, {167, 22}}, "OKTTSIN"},
      {"ECOS(2^63+711i)", [=] { JOKTECOS(big, 711); }, {{241, 30}, {167, 23}}, "OKTECOS"},
      {"TCOS(1+90i)", [] { JOKTTCOS(1, 90); }, {{167, 22}}, "OKTRCOS"},
      {"ETNH(1E6+0i)", [] { JOKTETNH(1E6, 0); }, {}, "OKTETNH"},
      {"RTNH(11357.57+0i)", [] { JOKTRTNH(11357.57L, 0); }, {{185, 4}}, "OKTRTNH"},
      {"RTNH(1e4+2^64i)", [] { JOKTRTNH(1e4L, 0x1p64L); }, {{239, 26}}, "OKTRTNH"},
      {"TEXP(89.06+0i)", [] { JOKTTEXP(89.06f, 0); }, {}, "OKTTEXP"},
      {"TEXP(89.07+0i)", [] { JOKTTEXP(89.07f, 0); }, {{167, 7}}, "OKTTEXP"},
      {"EEXP(711+2^63i)", [=] { JOKTEEXP(711, big); }, {{239, 19}, {167, 8}}, "OKTEEXP"},
      {"TTAN(1+1E30i)", [] { JOKTTTAN(1, 1E30f); }, {}, "OKTTTAN"},
      {"RTAN(2^64+0i)", [] { JOKTRTAN(0x1p64L, 0); }, {{183, 5}}, "OKTRTAN"},
      {"ESNH(711+2^63i)", [=] { JOKTESNH(711, big); }, {{181, 15}, {167, 17}}, "OKTESNH"},
      {"RCSH(11357.57+0i)", [] { JOKTRCSH(11357.57L, 0); }, {{167, 18}}, "OKTRCSH"},
      {"ESQT(-4+0i)", [] { JOKTESQT(-4, 0); }, {}, "OKTESQT"},
      {"TSQT(-4+0i)", [] { JOKTTSQT(-4, 0); }, {}, "OKTESQT"},
      {"EABS(3+4i)", [] { EXPECT_EQ(JOKTEABS(3, 4), 5); }, {}, "OKTEABS"},
  });
}

TEST_F(MathServices, SingleSqrtAndCosUseTheWiderEntries) {
  // The operands here and in the cosine part are exact in every precision, so both routes start
  // from the same values and the results can be compared for equality after rounding to float.
  KBR_COMPLEX_D wide = OKTESQT(2.0f, 3.0f);
  KBR_COMPLEX_S narrow = JOKTTSQT(2.0f, 3.0f);
  EXPECT_EQ(narrow.re, static_cast<float>(wide.re));
  EXPECT_EQ(narrow.im, static_cast<float>(wide.im));
  // The principal root of -4+0i is 0+2i; the other root, 0-2i, would fail here.
  KBR_COMPLEX_S root = JOKTTSQT(-4, 0);
  EXPECT_EQ(root.re, 0.0f);
  EXPECT_EQ(root.im, 2.0f);
  KBR_COMPLEX_Q widest = OKTRCOS(0.5f, 0.25f);
  KBR_COMPLEX_S c = JOKTTCOS(0.5f, 0.25f);
  EXPECT_EQ(c.re, static_cast<float>(widest.re));
  EXPECT_EQ(c.im, static_cast<float>(widest.im));
}

// A zero base raises for a zero or negative exponent, and a negative base raises when the exponent
// cannot become an integer power: 0.5 has a fraction, 2^40 does not fit in 32 bits and NaN is no
// integer. For a complex zero base, a NaN imaginary part of the exponent counts as non-zero and
// raises, while a NaN real part with a zero imaginary part raises nothing.
TEST_F(MathServices, PowerChecksAndShortcuts) {
  run({
      {"DXPD(0,0)", [] { JOKTDXPD(0, 0); }, {{239, 3}}, "OKTDXPD"},
      {"DXPD(0,-1)", [] { JOKTDXPD(0, -1); }, {{239, 3}}, "OKTDXPD"},
      {"SXPS(0,-1)", [] { JOKTSXPS(0, -1); }, {{239, 2}}, "OKTSXPS"},
      {"QXPQ(0,0)", [] { JOKTQXPQ(0, 0); }, {{239, 11}}, "OKTQXPQ"},
      {"DXPD(-8,0.5)", [] { JOKTDXPD(-8, 0.5); }, {{241, 5}}, "OKTDXPD"},
      {"SXPS(-8,0.5)", [] { JOKTSXPS(-8, 0.5f); }, {{241, 4}}, "OKTSXPS"},
      {"QXPQ(-8,0.5)", [] { JOKTQXPQ(-8, 0.5L); }, {{241, 3}}, "OKTQXPQ"},
      {"DXPD(-2,2^40)", [] { JOKTDXPD(-2, 0x1p40); }, {{241, 5}}, "OKTDXPD"},
      {"DXPD(-2,NaN)", [] { JOKTDXPD(-2, kNaN); }, {{241, 5}}, "OKTDXPD"},
      {"DXPI(0,0)", [] { JOKTDXPI(0, 0); }, {{239, 1}}, "OKTDXPI"},
      {"SXPI(0,-2)", [] { JOKTSXPI(0, -2); }, {{239, 0}}, "OKTSXPI"},
      {"QXPI(-0,0)", [] { JOKTQXPI(-0.0L, 0); }, {{239, 10}}, "OKTQXPI"},
      {"DXPI(0,3)", [] { EXPECT_EQ(JOKTDXPI(0, 3), 0); }, {}, "OKTDXPI"},
      {"EXPI(0+0i,0)", [] { JOKTEXPI(0, 0, 0); }, {{239, 5}}, "OKTEXPI"},
      {"TXPI(0+0i,-1)", [] { JOKTTXPI(0, 0, -1); }, {{239, 4}}, "OKTTXPI"},
      {"RXPI(0+0i,0)", [] { JOKTRXPI(0, 0, 0); }, {{239, 12}}, "OKTRXPI"},
      {"TXPT(0+0i,1+1i)", [] { JOKTTXPT(0, 0, 1, 1); }, {{239, 6}}, "OKTTXPT"},
      {"TXPT(0+0i,-1+0i)", [] { JOKTTXPT(0, 0, -1, 0); }, {{239, 4}}, "OKTTXPT"},
      {"TXPT(0+0i,2+0i)", [] { JOKTTXPT(0, 0, 2, 0); }, {}, "OKTTXPT"},
      {"EXPE(0+0i,NaN i)", [] { JOKTEXPE(0, 0, 1, kNaN); }, {{239, 7}}, "OKTEXPE"},
      {"EXPE(0+0i,0+0i)", [] { JOKTEXPE(0, 0, 0, 0); }, {{239, 7}}, "OKTEXPE"},
      {"RXPR(0+0i,0+1i)", [] { JOKTRXPR(0, 0, 0, 1); }, {{239, 13}}, "OKTRXPR"},
      {"EXPE(0+0i,NaN)", [] { JOKTEXPE(0, 0, kNaN, 0); }, {}, "OKTEXPE"},
  });
}

TEST_F(MathServices, PowerShortcutsSkipTheBaseEntry) {
  kbrResetMathCalls();
  g_raised.clear();
  EXPECT_EQ(JOKTDXPD(0, 2), 0.0);
  // An odd power of -0.0 would be -0.0 by the rules of C's pow; the shortcut gives plain zero, so
  // the sign is checked as well.
  double z = JOKTDXPD(-0.0, 3);
  EXPECT_EQ(z, 0.0);
  EXPECT_FALSE(std::signbit(z));
  EXPECT_EQ(JOKTSXPS(0, std::numeric_limits<float>::quiet_NaN()), 0.0f);
  KBR_COMPLEX_D c = JOKTEXPI(0, 0, 3);
  EXPECT_EQ(c.re, 0.0);
  EXPECT_EQ(c.im, 0.0);
  // OKTDXPI is in the list so that a zero base handed to the integer power would also be noticed.
  // The check must precede the -8 ** 3 call below, which uses that entry.
  EXPECT_EQ(calls({"OKTDXPD", "OKTSXPS", "OKTEXPI", "OKTDXPI"}), 0);
  EXPECT_TRUE(g_raised.empty());

  // A negative base with an integral exponent goes through the integer power.
  EXPECT_EQ(JOKTDXPD(-8, 3), -512.0);
  EXPECT_EQ(kbrMathCalls("OKTDXPI"), 1);
  EXPECT_EQ(kbrMathCalls("OKTDXPD"), 0);
  // The exponent is the lowest 32-bit integer, so the lower bound of the integer route is
  // inclusive. The result, 2 to the power -2147483648, is far below the double range and comes out
  // as zero.
  EXPECT_EQ(JOKTDXPD(-2, -0x1p31), 0.0); // n = -2147483648
  EXPECT_EQ(kbrMathCalls("OKTDXPI"), 2);
  EXPECT_EQ(JOKTQXPQ(-2, 10), 1024.0L);
  EXPECT_EQ(JOKTSXPS(-3, 2), 9.0f);
  EXPECT_TRUE(g_raised.empty());
  // A NaN base is no zero and not negative: the base entry answers.
  EXPECT_TRUE(std::isnan(JOKTSXPS(std::numeric_limits<float>::quiet_NaN(), 2)));
  // Counters have not been reset since the start of the test, so a count of 1 also proves that
  // JOKTSXPS(-3, 2) went round OKTSXPS.
  EXPECT_EQ(kbrMathCalls("OKTSXPS"), 1);
}

// Negative fractions tell the roundings apart: -1.5 goes up to -1 and down to -2. The LXP services
// take the value first and the power of two second, so (3, -2) is 3 * 2^-2 = 0.75; swapped
// operands would give -16.
TEST_F(MathServices, ScalingServicesPassTheirOperands) {
  EXPECT_EQ(JOK2SCEL(-1.5f), -1.0f);
  EXPECT_EQ(JOK2DFLR(-1.5), -2.0);
  EXPECT_EQ(JOK2QCEL(2.25L), 3.0L);
  EXPECT_EQ(JOK2DLXP(3, -2), 0.75);
  // 2^-149 is the smallest positive float, a subnormal, so flushing subnormals to zero would fail
  // here.
  EXPECT_EQ(JOK2SLXP(1, -149), 0x1p-149f);
  // Needs a long double with a 15-bit exponent, where 2^16383 is the largest finite power of two.
  EXPECT_EQ(JOK2QLXP(1, 16383), 0x1p16383L);
  EXPECT_EQ(JOK2QFLR(-0.5L), -1.0L);
}

TEST_F(MathServices, BaseLibraryBindsEveryMathematicalEntryWithItsCounter) {
  // An exact count, to be updated whenever a counted entry is added or removed.
  EXPECT_EQ(kbrMathEntryCount(), 142);
  // -1 marks a name without a counter, as distinct from 0 for an entry not yet called.
  EXPECT_EQ(kbrMathCalls("OKTTSQT"), -1);
  EXPECT_EQ(kbrMathCalls("OKTTCOS"), -1);
  kbrResetMathCalls();
  OK2QLXP(1, 1);
  OK2QLXP(1, 2);
  EXPECT_EQ(kbrMathCalls("OK2QLXP"), 2);
  // Switching counting off freezes the counters without clearing them: the third call goes
  // unrecorded and the 2 remains.
  kbrSetMathCounting(0);
  OK2QLXP(1, 3);
  EXPECT_EQ(kbrMathCalls("OK2QLXP"), 2);
}

// Exact equality rules out a plain conversion to radians: the sine of pi rounded to double is
// about 1.2E-16, not 0. Whole turns must drop out as well, so 180 + 360 * 7 = 2700 behaves like
// 180.
TEST_F(MathServices, DegreeFunctionsAreExactAtMultiplesOfNinety) {
  EXPECT_EQ(JOKTDSND(180), 0.0);
  EXPECT_EQ(JOKTDSND(90), 1.0);
  EXPECT_EQ(JOKTDSND(-90), -1.0);
  EXPECT_EQ(JOKTDCSD(360 * 1000003.0), 1.0);
  EXPECT_EQ(JOKTDCSD(270), 0.0);
  EXPECT_EQ(JOKTDTND(180 + 360 * 7), 0.0);
  EXPECT_EQ(JOKTSCTD(-90), 0.0f);
  // 45 is no multiple of ninety, so from here on the comparisons allow a few units in the last
  // place.
  EXPECT_FLOAT_EQ(JOKTSTND(45 + 360 * 7), 1.0f);
  EXPECT_DOUBLE_EQ(JOKTDATD(1), 45.0);
  // The first operand is the ordinate: (1, -1) lies in the second quadrant, giving 135, whereas
  // swapped operands would give -45.
  EXPECT_DOUBLE_EQ(JOKTDA2D(1, -1), 135.0);
}

} // namespace
