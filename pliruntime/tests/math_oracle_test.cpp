// Values of the callable math services against mpmath: seeded operands of
// every real and complex function and power in each precision, each result
// within 2 units in the last place of the reference at 24, 53 and 64 bits.
#include "pli_test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace plitest;

namespace {

using LD = long double;
using Rng = std::mt19937_64;
// Draws per precision, so every function sends 3 * 2000 = 6000 lines to the oracle.
constexpr int kCount = 2000;
// Indexed by the letter number used throughout: 0 single, 1 double, 2 extended. The oracle takes
// the same figure as the precision to measure in.
constexpr int kBits[3] = {24, 53, 64};

std::string text(LD v) {
  char buf[64];
  // Hexadecimal floating point writes the binary value exactly, so no error from a decimal
  // conversion is charged to the service.
  std::snprintf(buf, sizeof buf, "%La", v);
  return buf;
}

// Rounds v to the precision of the letter.
LD narrow(LD v, int letter) {
  // The value comes back widened to long double, which is exact, so the oracle is given the very
  // operand that the service gets.
  return letter == 0 ? static_cast<float>(v) : letter == 1 ? static_cast<double>(v) : v;
}

// The draws in sequence: every build takes the same operands.
LD uniform(Rng &rng, LD lo, LD hi) {
  // Two declarators are evaluated one after the other, which fixes which draw is which; two calls
  // within one expression would leave that to the compiler. The 53 high bits and 64 low bits form
  // a fraction of 117 bits, hence the scale 2^-117. Rounded to long double it can become 1, so hi
  // itself is a possible result.
  const uint64_t high = rng() >> 11, low = rng();
  return lo + (hi - lo) * (static_cast<LD>(high) * 0x1p-53L + low * 0x1p-117L);
}

// Magnitude spread evenly over the exponents 2^lo .. 2^hi, either sign when signed.
LD spread(Rng &rng, int lo, int hi, bool signed_value) {
  // A factor from 1 to 2 is scaled by a random power of two. With -60 and 60 the remainder runs
  // over 121 values, 0 to 120, so both end exponents occur.
  LD v = std::ldexp(uniform(rng, 1, 2), lo + static_cast<int>(rng() % (hi - lo + 1)));
  // The sign costs a draw only when signed_value is set, so changing that flag shifts all later
  // operands of the series.
  return signed_value && (rng() & 1) ? -v : v;
}

// Runs the oracle over lines of "<code> <bits> <operands> : <results>"; one
// answer line each.
std::vector<std::string> oracle(const std::vector<std::string> &lines) {
  // Each line, the last one too, ends in a newline. Callers pair answers with lines by index, so
  // they compare the two counts first.
  std::string input;
  for (const std::string &l : lines)
    input += l + "\n";
  return runOracle("math_cases.py", input);
}

// A real function: operands of each letter drawn by gen, results by call.
struct RealFunction {
  const char *code;
  int operands; // 1, or 2 (two reals), or -1 (a real and an integer)
  std::function<LD(Rng &, int letter)> gen;
  // One signature serves all functions: what a function doesn't take is passed as 0 and ignored.
  // The result is widened to long double without loss.
  std::function<LD(int letter, LD x, LD y, int32_t n)> call;
  // Has to be set where operands is -1; calling an empty std::function throws.
  std::function<int32_t(Rng &)> gen_n = nullptr;
};

// Pastes the code behind the prefix of each precision: PLI_CALL1(SQT) calls JOKTSSQT, JOKTDSQT or
// JOKTQSQT. The casts change nothing for operands already narrowed; they match the argument to the
// entry.
#define PLI_CALL1(code)                                                                            \
  [](int l, LD x, LD, int32_t) -> LD {                                                             \
    return l == 0   ? JOKTS##code(static_cast<float>(x))                                           \
           : l == 1 ? JOKTD##code(static_cast<double>(x))                                          \
                    : JOKTQ##code(x);                                                              \
  }
#define PLI_CALL2(code)                                                                            \
  [](int l, LD x, LD y, int32_t) -> LD {                                                           \
    return l == 0   ? JOKTS##code(static_cast<float>(x), static_cast<float>(y))                    \
           : l == 1 ? JOKTD##code(static_cast<double>(x), static_cast<double>(y))                  \
                    : JOKTQ##code(x, y);                                                           \
  }

// Per-letter limits of the functions that overflow.
LD by_letter(int l, LD s, LD d, LD q) { return l == 0 ? s : l == 1 ? d : q; }

std::vector<RealFunction> real_functions() {
  auto wide = [](Rng &r, int) { return spread(r, -60, 60, false); };
  // One draw in eight comes from the range up to a million, where reducing the argument by
  // multiples of pi is much harder than near zero.
  auto circular = [](Rng &r, int) {
    return r() % 8 == 0 ? uniform(r, -1e6L, 1e6L) : uniform(r, -100, 100);
  };
  // Odd multiples of 90 degrees (poles of TAND and COTAND) are left out.
  auto degrees = [](Rng &r, int l) {
    for (;;) {
      // Narrowed before the test, because rounding to float can itself land on a multiple of 90.
      // fmod is exact, so no multiple slips through; even ones such as 0 and 180 are dropped as
      // well.
      LD x = narrow(r() % 8 == 0 ? uniform(r, -1e7L, 1e7L) : uniform(r, -720, 720), l);
      if (std::fmod(x, 90.0L) != 0)
        return x;
    }
  };
  auto unit = [](Rng &r, int) { return uniform(r, -1, 1); };
  // Below the lower limit the service answers +0 without the base entry.
  auto exp_range = [](Rng &r, int l) {
    // The bounds stay just inside the logarithms of the smallest normal and the largest finite
    // number of each precision, for float about -87.34 and 88.72, so results neither underflow nor
    // overflow.
    return uniform(r, by_letter(l, -87.3L, -708.3L, -11355.1L),
                   by_letter(l, 88.7L, 709.7L, 11356.5L));
  };
  auto hyper_range = [](Rng &r, int l) {
    // These limits may exceed those of EXP because sinh and cosh are about half of e^x: e^89 is
    // too large for a float, but half of it, about 2.2e38, still fits.
    LD top = by_letter(l, 89, 710, 11357);
    return uniform(r, -top, top);
  };
  // The codes become test names and oracle keywords, so each must be unique and known to
  // math_cases.py. Ranges are chosen per precision where a result could overflow: GMA stops at 35
  // for single because 34! is about 2.95e38, just below the float limit of 3.4e38.
  return {
      {"SQT", 1, [](Rng &r, int) { return spread(r, -100, 100, false); }, PLI_CALL1(SQT)},
      {"LOG", 1, wide, PLI_CALL1(LOG)},
      {"LG1", 1, wide, PLI_CALL1(LG1)},
      {"LG2", 1, wide, PLI_CALL1(LG2)},
      {"EXP", 1, exp_range, PLI_CALL1(EXP)},
      {"SIN", 1, circular, PLI_CALL1(SIN)},
      {"COS", 1, circular, PLI_CALL1(COS)},
      {"TAN", 1, circular, PLI_CALL1(TAN)},
      {"CTN", 1, circular, PLI_CALL1(CTN)},
      {"SND", 1, degrees, PLI_CALL1(SND)},
      {"CSD", 1, degrees, PLI_CALL1(CSD)},
      {"TND", 1, degrees, PLI_CALL1(TND)},
      {"CTD", 1, degrees, PLI_CALL1(CTD)},
      {"SNH", 1, hyper_range, PLI_CALL1(SNH)},
      {"CSH", 1, hyper_range, PLI_CALL1(CSH)},
      {"TNH", 1, [](Rng &r, int) { return uniform(r, -25, 25); }, PLI_CALL1(TNH)},
      {"ASN", 1, unit, PLI_CALL1(ASN)},
      {"ACS", 1, unit, PLI_CALL1(ACS)},
      {"ATN", 1, [](Rng &r, int) { return spread(r, -30, 30, true); }, PLI_CALL1(ATN)},
      {"ATD", 1, [](Rng &r, int) { return spread(r, -30, 30, true); }, PLI_CALL1(ATD)},
      {"ATH", 1, unit, PLI_CALL1(ATH)},
      {"AT2", 2, [](Rng &r, int) { return uniform(r, -100, 100); }, PLI_CALL2(AT2)},
      {"A2D", 2, [](Rng &r, int) { return uniform(r, -100, 100); }, PLI_CALL2(A2D)},
      {"ERF", 1, [](Rng &r, int) { return uniform(r, -6, 6); }, PLI_CALL1(ERF)},
      {"ERC", 1, [](Rng &r, int l) { return uniform(r, -5, by_letter(l, 9, 26, 100)); },
       PLI_CALL1(ERC)},
      {"GMA", 1, [](Rng &r, int l) { return uniform(r, 0.01L, by_letter(l, 35, 171, 171)); },
       PLI_CALL1(GMA)},
      // An eighth of the operands lie next to the zeros at 1 and 2.
      {"LGM", 1,
       [](Rng &r, int) {
         // Near 1 and 2 the result is close to 0, where a small absolute error is a large relative
         // one. In single precision an offset of 2^-30 is rounded away by narrow, so the zeros
         // themselves are tried too.
         return r() % 8 == 0 ? LD(1 + r() % 2) + spread(r, -30, -10, true)
                             : spread(r, -8, 100, false);
       },
       PLI_CALL1(LGM)},
      {"MOD", 2, [](Rng &r, int) { return spread(r, -20, 40, true); }, PLI_CALL2(MOD)},
      {"INT", 1, [](Rng &r, int) { return spread(r, -4, 70, true); }, PLI_CALL1(INT)},
      {"XPI", -1, [](Rng &r, int) { return uniform(r, 0.5L, 2) * ((r() & 1) ? -1 : 1); },
       [](int l, LD x, LD, int32_t n) -> LD {
         // Bases between 0.5 and 2 in magnitude with exponents from -60 to 60 keep results between
         // 2^-60 and 2^60, which fits every precision.
         return l == 0   ? JOKTSXPI(static_cast<float>(x), n)
                : l == 1 ? JOKTDXPI(static_cast<double>(x), n)
                         : JOKTQXPI(x, n);
       },
       [](Rng &r) { return static_cast<int32_t>(r() % 121) - 60; }},
      {"XPS", 2, [](Rng &r, int) { return uniform(r, 0.01L, 20); },
       [](int l, LD x, LD y, int32_t) -> LD {
         // The last letter of the entry changes with the precision here, so PLI_CALL2 can't form
         // these names.
         return l == 0   ? JOKTSXPS(static_cast<float>(x), static_cast<float>(y))
                : l == 1 ? JOKTDXPD(static_cast<double>(x), static_cast<double>(y))
                         : JOKTQXPQ(x, y);
       }},
  };
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type. Without it a parameter would be printed as raw bytes.
void PrintTo(const RealFunction &f, std::ostream *os) { *os << f.code; }

class RealOracle : public ::testing::TestWithParam<RealFunction> {};

TEST_P(RealOracle, WithinTwoUlpOfMpmath) {
  const RealFunction &f = GetParam();
  unsigned s = testSeed(66u);
  // Mixing in the code gives each function its own series from one seed. The seed is printed with
  // every failure, since it is needed to draw the same operands again.
  Rng rng(s ^ std::hash<std::string>{}(f.code));
  struct Operands {
    int letter;
    LD x, y;
    int32_t n;
  };
  // ops and lines grow together, one entry per call, so answer i belongs to both at index i.
  std::vector<Operands> ops;
  std::vector<std::string> lines;
  ResumeAll resume;
  for (int letter = 0; letter < 3; ++letter) {
    for (int i = 0; i < kCount; ++i) {
      // y and n stay 0 unless the function takes them, and no draw is spent on them.
      Operands o{letter, narrow(f.gen(rng, letter), letter), 0, 0};
      if (f.operands == 2)
        o.y = narrow(f.gen(rng, letter), letter);
      if (f.operands == -1)
        o.n = f.gen_n(rng);
      LD result = f.call(letter, o.x, o.y, o.n);
      std::string line =
          std::string(f.code) + " " + std::to_string(kBits[letter]) + " " + text(o.x);
      if (f.operands == 2)
        line += " " + text(o.y);
      if (f.operands == -1)
        line += " " + std::to_string(o.n);
      lines.push_back(line + " : " + text(result));
      ops.push_back(o);
    }
  }
  // All operands go over in a single request, after the services have run for all three
  // precisions.
  std::vector<std::string> answers = oracle(lines);
  ASSERT_EQ(answers.size(), lines.size()) << "seed " << s;
  double worst[3] = {0, 0, 0};
  int failures = 0;
  for (size_t i = 0; i < answers.size(); ++i) {
    double err = std::strtod(answers[i].c_str(), nullptr);
    const Operands &o = ops[i];
    worst[o.letter] = std::max(worst[o.letter], err);
    // Exactly 2 ulp passes. Every miss is counted, but only the first five are reported in detail;
    // the check after the loop fails for any number of them.
    if (err > 2 && ++failures <= 5)
      ADD_FAILURE() << lines[i] << " is " << err << " ulp off, seed " << s;
  }
  EXPECT_EQ(failures, 0);
  std::printf("%s worst ulp: S %.3g D %.3g Q %.3g\n", f.code, worst[0], worst[1], worst[2]);
}

INSTANTIATE_TEST_SUITE_P(Services, RealOracle, ::testing::ValuesIn(real_functions()),
                         [](const ::testing::TestParamInfo<RealFunction> &info) {
                           return std::string(info.param.code);
                         });

// A complex function: operands (a, b) of each letter.
struct ComplexFunction {
  const char *code;
  std::function<LD(Rng &, int letter, int part)> gen;
  // Returns the parts of the result; an integer exponent n and a second
  // operand (c, d) where the code takes them.
  std::function<void(int letter, const LD *in, int32_t n, LD *out)> call;
  // Decides how many operands are drawn and written: two parts by default, two and an integer for
  // 1, four parts for 2.
  int extra = 0; // 0 none, 1 integer exponent, 2 complex exponent
};

// As in PLI_CALL1, but with T, E and R as the letters of the precisions: PLI_CCALL(SQT) calls
// JOKTTSQT, JOKTESQT or JOKTRSQT. Only in[0] and in[1] are read.
#define PLI_CCALL(code)                                                                            \
  [](int l, const LD *in, int32_t, LD *out) {                                                      \
    if (l == 0) {                                                                                  \
      KBR_COMPLEX_S w = JOKTT##code(static_cast<float>(in[0]), static_cast<float>(in[1]));         \
      out[0] = w.re, out[1] = w.im;                                                                \
    } else if (l == 1) {                                                                           \
      KBR_COMPLEX_D w = JOKTE##code(static_cast<double>(in[0]), static_cast<double>(in[1]));       \
      out[0] = w.re, out[1] = w.im;                                                                \
    } else {                                                                                       \
      KBR_COMPLEX_Q w = JOKTR##code(in[0], in[1]);                                                 \
      out[0] = w.re, out[1] = w.im;                                                                \
    }                                                                                              \
  }

std::vector<ComplexFunction> complex_functions() {
  auto box = [](Rng &r, int, int) { return uniform(r, -10, 10); };
  auto small = [](Rng &r, int, int) { return uniform(r, -3, 3); };
  return {
      {"SQT", [](Rng &r, int, int) { return uniform(r, -1e4L, 1e4L); }, PLI_CCALL(SQT)},
      {"LOG", [](Rng &r, int, int) { return uniform(r, -1e4L, 1e4L); }, PLI_CCALL(LOG)},
      {"EXP", box, PLI_CCALL(EXP)},
      {"SIN", box, PLI_CCALL(SIN)},
      {"COS", box, PLI_CCALL(COS)},
      {"TAN", small, PLI_CCALL(TAN)},
      {"SNH", box, PLI_CCALL(SNH)},
      {"CSH", box, PLI_CCALL(CSH)},
      {"TNH", small, PLI_CCALL(TNH)},
      {"ATH", small, PLI_CCALL(ATH)},
      {"ATN", small, PLI_CCALL(ATN)},
      {"ABS", [](Rng &r, int, int) { return spread(r, -100, 100, true); },
       [](int l, const LD *in, int32_t, LD *out) {
         // Only the first part is set; the second keeps the 0 the caller put there. Operands reach
         // about 2^100, whose square no float can hold, so a plain root of the sum of squares
         // would fail in single precision.
         out[0] = l == 0   ? JOKTTABS(static_cast<float>(in[0]), static_cast<float>(in[1]))
                  : l == 1 ? JOKTEABS(static_cast<double>(in[0]), static_cast<double>(in[1]))
                           : JOKTRABS(in[0], in[1]);
       }},
      {"XPI", [](Rng &r, int, int) { return uniform(r, -1.2L, 1.2L); },
       [](int l, const LD *in, int32_t n, LD *out) {
         // Parts up to 1.2 give a modulus of at most about 1.7, and the exponent stays within -20
         // to 20, so the largest results are near 39,000.
         if (l == 0) {
           KBR_COMPLEX_S w = JOKTTXPI(static_cast<float>(in[0]), static_cast<float>(in[1]), n);
           out[0] = w.re, out[1] = w.im;
         } else if (l == 1) {
           KBR_COMPLEX_D w = JOKTEXPI(static_cast<double>(in[0]), static_cast<double>(in[1]), n);
           out[0] = w.re, out[1] = w.im;
         } else {
           KBR_COMPLEX_Q w = JOKTRXPI(in[0], in[1], n);
           out[0] = w.re, out[1] = w.im;
         }
       },
       1},
      {"XPT", small,
       [](int l, const LD *in, int32_t, LD *out) {
         if (l == 0) {
           // The first pair is the base and the second the exponent. As with the real XPS, the
           // entry name ends differently in each precision.
           KBR_COMPLEX_S w = JOKTTXPT(static_cast<float>(in[0]), static_cast<float>(in[1]),
                                      static_cast<float>(in[2]), static_cast<float>(in[3]));
           out[0] = w.re, out[1] = w.im;
         } else if (l == 1) {
           KBR_COMPLEX_D w = JOKTEXPE(static_cast<double>(in[0]), static_cast<double>(in[1]),
                                      static_cast<double>(in[2]), static_cast<double>(in[3]));
           out[0] = w.re, out[1] = w.im;
         } else {
           KBR_COMPLEX_Q w = JOKTRXPR(in[0], in[1], in[2], in[3]);
           out[0] = w.re, out[1] = w.im;
         }
       },
       2},
  };
}

void PrintTo(const ComplexFunction &f, std::ostream *os) { *os << "complex " << f.code; }

class ComplexOracle : public ::testing::TestWithParam<ComplexFunction> {};

// Each part within 2 ulp of its reference; a part far below the modulus
// (near a zero of that part, where cancellation leaves few exact bits) is
// held to 2 ulp of the modulus instead.
TEST_P(ComplexOracle, WithinTwoUlpOfMpmath) {
  const ComplexFunction &f = GetParam();
  bool is_abs = std::string(f.code) == "ABS";
  unsigned s = testSeed(66u);
  // The added C keeps the series apart from that of the real function with the same code.
  Rng rng(s ^ std::hash<std::string>{}(std::string("C") + f.code));
  std::vector<std::string> lines;
  std::vector<int> letters;
  std::vector<std::array<LD, 2>> results;
  ResumeAll resume;
  for (int letter = 0; letter < 3; ++letter) {
    for (int i = 0; i < kCount; ++i) {
      // Only the first two or four elements are filled, as extra demands; a call must not read
      // beyond them.
      LD in[4];
      int parts = f.extra == 2 ? 4 : 2;
      for (int k = 0; k < parts; ++k)
        in[k] = narrow(f.gen(rng, letter, k), letter);
      int32_t n = f.extra == 1 ? static_cast<int32_t>(rng() % 41) - 20 : 0;
      LD out[2] = {0, 0};
      f.call(letter, in, n, out);
      std::string line = std::string("C") + f.code + " " + std::to_string(kBits[letter]);
      for (int k = 0; k < parts; ++k)
        line += " " + text(in[k]);
      if (f.extra == 1)
        line += " " + std::to_string(n);
      line += " : " + text(out[0]);
      if (!is_abs)
        line += " " + text(out[1]);
      lines.push_back(line);
      letters.push_back(letter);
      results.push_back({out[0], out[1]});
    }
  }
  std::vector<std::string> answers = oracle(lines);
  ASSERT_EQ(answers.size(), lines.size()) << "seed " << s;
  double worst[3] = {0, 0, 0};
  int failures = 0;
  for (size_t i = 0; i < answers.size(); ++i) {
    std::istringstream in(answers[i]);
    // An answer holds the errors of the real part, the imaginary part and the whole value relative
    // to the modulus. For ABS only the first is used.
    double re = 0, im = 0, whole = 0;
    in >> re >> im >> whole;
    bool ok;
    double err;
    if (is_abs) {
      err = re;
      ok = err <= 2;
    } else {
      LD modulus = std::hypot(results[i][0], results[i][1]);
      int bits = kBits[letters[i]];
      // The minus applies before the division, which truncates towards zero: the exponents are
      // -12, -26 and -32. For a single result of modulus 1 the limit is 2^-12, about 0.00024, so a
      // real part of 0.0001 is judged by the error of the whole.
      LD small = std::ldexp(modulus, -bits / 2);
      double e_re = std::fabs(results[i][0]) < small ? whole : re;
      double e_im = std::fabs(results[i][1]) < small ? whole : im;
      err = std::max(e_re, e_im);
      // The whole is checked even when both parts were judged on their own. For a part below the
      // limit this is the same test twice.
      ok = err <= 2 && whole <= 2;
    }
    worst[letters[i]] = std::max(worst[letters[i]], err);
    if (!ok && ++failures <= 5)
      ADD_FAILURE() << lines[i] << " is " << answers[i] << " ulp off, seed " << s;
  }
  EXPECT_EQ(failures, 0);
  std::printf("C%s worst ulp: T %.3g E %.3g R %.3g\n", f.code, worst[0], worst[1], worst[2]);
}

INSTANTIATE_TEST_SUITE_P(Services, ComplexOracle, ::testing::ValuesIn(complex_functions()),
                         [](const ::testing::TestParamInfo<ComplexFunction> &info) {
                           // Codes shared with the real functions don't clash, because the names
                           // belong to another test suite.
                           return std::string(info.param.code);
                         });

} // namespace
