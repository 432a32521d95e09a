// FIXED DECIMAL operations of the expression evaluator and COMPLEX FIXED
// DECIMAL multiply, divide and power; seeded real operations against
// Python's decimal, truncated to the result's scale.
#include "pli_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

using namespace plitest;

namespace {

// Precision and scale describe each part on its own, so a complex field takes twice the bytes of
// the real one.
PLI_DESCRIPTOR complexDec(int precision, int scale = 0) {
  return fixedDec(precision, scale, PLI_FLAG_COMPLEX);
}

// The packed bytes of a complex value: real part, then imaginary part.
Bytes complexValue(const char *re, const char *im, int precision, int scale = 0) {
  // Both parts are packed alike and lie back to back. At precision 3 each takes 2 bytes, which is
  // why the tests give such results 4 bytes.
  Bytes v = pack(re, precision, scale), i = pack(im, precision, scale);
  v.insert(v.end(), i.begin(), i.end());
  return v;
}

// The condition that ended the body, or 0 when it ran to its end.
struct Outcome {
  int code = 0;
};

// Runs body under units for FIXEDOVERFLOW, SIZE and ZERODIVIDE that note
// the condition and leave by GO TO.
Outcome guarded(const std::function<void()> &body) {
  Outcome o;
  PliTestFrame frame;
  for (uint8_t code : {PLI_FIXEDOVERFLOW, PLI_SIZE, PLI_ZERODIVIDE})
    frame.on(code, [&o, &frame, code] {
      // The code is captured by value because the loop variable is gone by the time the unit runs.
      // The GO TO then abandons the body, so after a non-zero outcome the result bytes must not be
      // relied on.
      o.code = code;
      frame.goTo(1);
    });
  frame.run(body);
  return o;
}

TEST(DecimalOperations, Compare) {
  PLI_DESCRIPTOR d32 = fixedDec(3, 2), d21 = fixedDec(2, 1), d1 = fixedDec(1);
  Bytes a = pack("1.50", 3, 2), b = pack("1.5", 2, 1);
  // Scales are lined up before comparing, so 1.50 and 1.5 are equal although their bytes differ.
  EXPECT_EQ(ORXPZXDC(a.data(), &d32, b.data(), &d21), 0);
  // Zero with the minus sign 0xD must equal zero with a plus sign.
  Bytes mz = pack("0", 1, 0, 0xD), pz = pack("0", 1);
  EXPECT_EQ(ORXPZXDC(mz.data(), &d1, pz.data(), &d1), 0);
  Bytes m2 = pack("-2", 1), m3 = pack("-3", 1);
  EXPECT_EQ(ORXPZXDC(m2.data(), &d1, m3.data(), &d1), 1);
  EXPECT_EQ(ORXPZXDC(m3.data(), &d1, m2.data(), &d1), -1);
  PLI_DESCRIPTOR c1 = complexDec(1);
  Bytes z12 = complexValue("1", "2", 1), z13 = complexValue("1", "3", 1),
        z20 = complexValue("2", "0", 1), two = pack("2", 1);
  // The real parts are equal, so the imaginary parts decide: 2 is below 3 and the answer is -1.
  EXPECT_EQ(ORXPZXDC(z12.data(), &c1, z13.data(), &c1), -1);
  // A real operand compares as a complex value whose imaginary part is zero.
  EXPECT_EQ(ORXPZXDC(z20.data(), &c1, two.data(), &d1), 0);
  // Scales far apart: 1 at scale -5 (100000) against 99999.
  PLI_DESCRIPTOR big = fixedDec(1, -5), d5 = fixedDec(5);
  Bytes e5 = pack("1", 1), n5 = pack("99999", 5);
  EXPECT_EQ(ORXPZXDC(e5.data(), &big, n5.data(), &d5), 1);
}

// The number after the first operand's descriptor picks the operation: 1 add, 2 subtract, 3
// multiply, 4 divide, 5 power.
TEST(DecimalOperations, InfixTable) {
  PLI_DESCRIPTOR d52 = fixedDec(5, 2), d30 = fixedDec(3), r72 = fixedDec(7, 2);
  Bytes a = pack("123.45", 5, 2), b = pack("7", 3), r(4);
  EXPECT_EQ(guarded([&] { ORXPZXDI(r.data(), &r72, a.data(), &d52, 4, b.data(), &d30, 0); }).code,
            0);
  // 123.45 / 7 is 17.6357..., cut to two places and not rounded up to 17.64.
  EXPECT_EQ(hex(r), hex(pack("17.63", 7, 2)));
  PLI_DESCRIPTOR d21 = fixedDec(2, 1), r53 = fixedDec(5, 3);
  Bytes x = pack("1.5", 2, 1), p(3);
  int32_t three = 3;
  // For a power the exponent is passed as a plain int32_t, not as packed decimal. 1.5 to the third
  // power is 3.375.
  ORXPZXDI(p.data(), &r53, x.data(), &d21, 5, &three, &d21, 0);
  EXPECT_EQ(hex(p), hex(pack("3.375", 5, 3)));
  PLI_DESCRIPTOR d1 = fixedDec(1), c3 = complexDec(3);
  Bytes five = pack("5", 1), z = complexValue("1", "2", 1), rc(4);
  PLI_DESCRIPTOR c1 = complexDec(1);
  // The real 5 is taken as 5+0i, so subtracting 1+2i gives 4-2i; the sign of the imaginary part
  // turns although the left operand has none.
  ORXPZXDI(rc.data(), &c3, five.data(), &d1, 2, z.data(), &c1, 0);
  EXPECT_EQ(hex(rc), hex(complexValue("4", "-2", 3)));
  ORXPZXDI(rc.data(), &c3, five.data(), &d1, 1, z.data(), &c1, 0);
  EXPECT_EQ(hex(rc), hex(complexValue("6", "2", 3)));
  // Complex times complex; complex divided by real, part by part.
  Bytes w = complexValue("3", "4", 1);
  ORXPZXDI(rc.data(), &c3, z.data(), &c1, 3, w.data(), &c1, 0);
  EXPECT_EQ(hex(rc), hex(complexValue("-5", "10", 3)));
  Bytes two = pack("2", 1), six = complexValue("6", "-4", 1);
  ORXPZXDI(rc.data(), &c3, six.data(), &c1, 4, two.data(), &d1, 0);
  EXPECT_EQ(hex(rc), hex(complexValue("3", "-2", 3)));
  // Prefix minus.
  PLI_DESCRIPTOR d52b = fixedDec(5, 2);
  Bytes m(3);
  ORXPZXDP(m.data(), &d52b, a.data());
  EXPECT_EQ(hex(m), hex(pack("-123.45", 5, 2)));
}

TEST(DecimalOperations, OverflowIsReportedAsTheSelectorAsks) {
  PLI_DESCRIPTOR d5 = fixedDec(5), d1 = fixedDec(1);
  Bytes a = pack("99999", 5), one = pack("1", 1), r(3);
  // 99999 + 1 needs six digits and the target holds five. The last argument chooses the condition:
  // 0 raises FIXEDOVERFLOW and 1 raises SIZE.
  Outcome o = guarded([&] { ORXPZXDI(r.data(), &d5, a.data(), &d5, 1, one.data(), &d1, 0); });
  EXPECT_EQ(o.code, PLI_FIXEDOVERFLOW);
  o = guarded([&] { ORXPZXDI(r.data(), &d5, a.data(), &d5, 1, one.data(), &d1, 1); });
  EXPECT_EQ(o.code, PLI_SIZE);
  Bytes zero = pack("0", 1);
  // Division by zero is its own condition, raised here with the selector at 0.
  o = guarded([&] { ORXPZXDI(r.data(), &d5, a.data(), &d5, 4, zero.data(), &d1, 0); });
  EXPECT_EQ(o.code, PLI_ZERODIVIDE);
}

TEST(ComplexFixedDecimal, Multiply) {
  PLI_DESCRIPTOR c1 = complexDec(1), c3 = complexDec(3);
  Bytes x = complexValue("1", "2", 1), y = complexValue("3", "4", 1), r(4);
  // The operands come first and the result last here, the reverse of ORXPZXDI. The parts are 1*3 -
  // 2*4 = -5 and 1*4 + 2*3 = 10.
  ORXPMVVA(x.data(), &c1, y.data(), &c1, r.data(), &c3);
  EXPECT_EQ(hex(r), hex(complexValue("-5", "10", 3)));
  PLI_DESCRIPTOR cx = complexDec(2, 1), cr = complexDec(3, 1);
  Bytes a = complexValue("1.5", "0", 2, 1), b = complexValue("2", "0", 1);
  ORXPMVVA(a.data(), &cx, b.data(), &c1, r.data(), &cr);
  EXPECT_EQ(hex(r), hex(complexValue("3.0", "0", 3, 1)));
}

TEST(ComplexFixedDecimal, Divide) {
  PLI_DESCRIPTOR c1 = complexDec(1), c3 = complexDec(3);
  Bytes one = complexValue("1", "0", 1), i = complexValue("0", "1", 1), r(4);
  ORXPMVVB(one.data(), &c1, i.data(), &c1, r.data(), &c3);
  EXPECT_EQ(hex(r), hex(complexValue("0", "-1", 3)));
  PLI_DESCRIPTOR c15 = complexDec(15, 14);
  Bytes three = complexValue("3", "0", 1), third(16);
  // One third is truncated to the 14 places of the target, and the zero imaginary part still has
  // to be written in full: 8 bytes for each part.
  ORXPMVVB(one.data(), &c1, three.data(), &c1, third.data(), &c15);
  EXPECT_EQ(hex(third), hex(complexValue("0.33333333333333", "0", 15, 14)));
  PLI_DESCRIPTOR d1 = fixedDec(1);
  Bytes two = pack("2", 1), w = complexValue("1", "1", 1);
  // A real dividend over a complex divisor: 2/(1+i) = 2(1-i)/2 = 1-i.
  ORXPMVVC(two.data(), &d1, w.data(), &c1, r.data(), &c3);
  EXPECT_EQ(hex(r), hex(complexValue("1", "-1", 3)));
  Bytes zero = complexValue("0", "0", 1);
  EXPECT_EQ(guarded([&] { ORXPMVVB(one.data(), &c1, zero.data(), &c1, r.data(), &c3); }).code,
            PLI_ZERODIVIDE);
}

TEST(ComplexFixedDecimal, Power) {
  PLI_DESCRIPTOR c1 = complexDec(1), c3 = complexDec(3);
  Bytes x = complexValue("1", "1", 1), r(4);
  // (1+i) squared is 1 - 1 + 2i, so the real part cancels to zero. The power 0 below gives 1+0i.
  ORXPMVVD(x.data(), &c1, 2, r.data(), &c3);
  EXPECT_EQ(hex(r), hex(complexValue("0", "2", 3)));
  ORXPMVVD(x.data(), &c1, 0, r.data(), &c3);
  EXPECT_EQ(hex(r), hex(complexValue("1", "0", 3)));
  PLI_DESCRIPTOR c17 = complexDec(17), c31 = complexDec(31);
  Bytes big = complexValue("90000000000000000", "0", 17), wide(32);
  // The square is 8.1 * 10^33, which has 34 digits and does not fit the 31 of the target.
  EXPECT_EQ(guarded([&] { ORXPMVVD(big.data(), &c17, 2, wide.data(), &c31); }).code,
            PLI_FIXEDOVERFLOW);
}

// Makes a random signed number of at most p digits, q of them after the point. Zeros are put in
// front until a digit stands before the point: "7" with q = 2 becomes "007" and then "0.07". The
// sign is drawn apart from the digits, so "-0" can occur.
std::string digits_text(std::mt19937_64 &rng, int p, int q) {
  std::string t = (rng() & 1) ? "-" : "";
  int n = 1 + static_cast<int>(rng() % static_cast<unsigned>(p));
  std::string d;
  for (int i = 0; i < n; ++i)
    d += static_cast<char>('0' + rng() % 10);
  if (q > 0) {
    while (static_cast<int>(d.size()) <= q)
      d = "0" + d;
    d.insert(d.size() - static_cast<size_t>(q), ".");
  }
  return t + d;
}

// Seeded add, subtract, multiply and divide into FIXED DECIMAL(31, q):
// Python's exact result truncated to q places (SIZE when it does not fit).
TEST(DecimalOperations, SeededOperationsAgreeWithPythonDecimal) {
  unsigned s = testSeed(129u);
  std::mt19937_64 rng(s);
  struct Op {
    int code, pa, qa, pb, qb, qr;
    std::string a, b, got;
  };
  std::vector<Op> ops;
  std::string input;
  for (int i = 0; i < 10000; ++i) {
    Op o{};
    // Codes 1 to 4 only; power is left out.
    o.code = 1 + static_cast<int>(rng() % 4);
    o.pa = 1 + static_cast<int>(rng() % 15);
    // The scale runs from 0 to the precision, so it never exceeds the number of digits.
    o.qa = static_cast<int>(rng() % static_cast<unsigned>(o.pa + 1));
    o.pb = 1 + static_cast<int>(rng() % 15);
    o.qb = static_cast<int>(rng() % static_cast<unsigned>(o.pb + 1));
    o.qr = static_cast<int>(rng() % 10);
    o.a = digits_text(rng, o.pa, o.qa);
    o.b = digits_text(rng, o.pb, o.qb);
    PLI_DESCRIPTOR da = fixedDec(o.pa, o.qa), db = fixedDec(o.pb, o.qb), dr = fixedDec(31, o.qr);
    Bytes a = pack(o.a, o.pa, o.qa), b = pack(o.b, o.pb, o.qb), r(16);
    // The selector 1 makes a result that does not fit raise SIZE, noted below as "S"; a zero
    // divisor is noted as "Z".
    Outcome out =
        guarded([&] { ORXPZXDI(r.data(), &dr, a.data(), &da, o.code, b.data(), &db, 1); });
    if (out.code != 0) {
      o.got = out.code == PLI_ZERODIVIDE ? "Z" : "S";
    } else {
      // The low half of the last byte holds the sign, and 0xD there means minus.
      char sign = (r[15] & 0xF) == 0xD ? '-' : '+';
      std::string h = hex(r);
      std::string digits;
      for (char c : h)
        if (c != ' ')
          digits += c;
      digits.pop_back(); // the sign half
      // A zero result may carry either sign in its packed form, so it is always written with plus
      // before it is compared.
      if (digits.find_first_not_of('0') == std::string::npos)
        sign = '+';
      o.got = std::string(1, sign) + digits;
    }
    // The oracle gets the same operand text that was packed, one line for each operation, and all
    // lines go to it in a single run.
    input +=
        "D " + std::to_string(o.code) + " " + o.a + " " + o.b + " " + std::to_string(o.qr) + "\n";
    ops.push_back(o);
  }
  std::vector<std::string> answers = runOracle("eval_cases.py", input);
  // Answers are matched to operations by position alone, so a differing count would make the
  // comparisons meaningless.
  ASSERT_EQ(answers.size(), ops.size()) << "seed " << s;
  int failures = 0;
  for (size_t i = 0; i < ops.size(); ++i) {
    const Op &o = ops[i];
    const std::string &want = answers[i];
    // Every mismatch is counted but only the first five are printed; the count decides the result
    // after the loop.
    if (o.got != want && ++failures <= 5)
      ADD_FAILURE() << o.a << " op " << o.code << " " << o.b << " at scale " << o.qr << " gives "
                    << o.got << ", want " << want << ", seed " << s;
  }
  EXPECT_EQ(failures, 0);
}

// The sign and 31 digits of one part of a FIXED DECIMAL(31) field.
std::string signed_digits(const uint8_t *part) {
  // The 16 bytes give 32 hex digits, the last being the sign. As in the test above, zero is always
  // given a plus.
  std::string h = hex(part, 16), digits;
  for (char c : h)
    if (c != ' ')
      digits += c;
  char sign = (part[15] & 0xF) == 0xD ? '-' : '+';
  digits.pop_back();
  if (digits.find_first_not_of('0') == std::string::npos)
    sign = '+';
  return std::string(1, sign) + digits;
}

// Seeded complex quotients against Python's Fraction, truncated to the
// result's scale.
TEST(ComplexFixedDecimal, SeededQuotientsAgreeWithFractions) {
  unsigned s = testSeed(137u);
  std::mt19937_64 rng(s);
  struct Case {
    // Real and imaginary part of the dividend, then of the divisor.
    std::string part[4], got;
    int q;
  };
  std::vector<Case> cases;
  std::string input;
  for (int i = 0; i < 3000; ++i) {
    Case c{};
    for (std::string &p : c.part) {
      // One to seven digits, so that each part fits precision 7. Short parts make a divisor of
      // 0+0i possible, which must come out as "Z".
      int n = 1 + static_cast<int>(rng() % 7);
      p = (rng() & 1) ? "-" : "";
      for (int k = 0; k < n; ++k)
        p += static_cast<char>('0' + rng() % 10);
    }
    // Even at 11 places the result fits: a non-zero divisor has magnitude of at least 1, so a
    // quotient part has at most 8 digits before the point and needs no more than 19 of the 31.
    c.q = static_cast<int>(rng() % 12);
    PLI_DESCRIPTOR d7 = complexDec(7), dr = complexDec(31, c.q);
    Bytes x = complexValue(c.part[0].c_str(), c.part[1].c_str(), 7);
    Bytes y = complexValue(c.part[2].c_str(), c.part[3].c_str(), 7), r(32);
    Outcome o = guarded([&] { ORXPMVVB(x.data(), &d7, y.data(), &d7, r.data(), &dr); });
    c.got = o.code == PLI_ZERODIVIDE ? "Z"
                                     : signed_digits(r.data()) + " " + signed_digits(r.data() + 16);
    input += "V " + c.part[0] + " " + c.part[1] + " " + c.part[2] + " " + c.part[3] + " " +
             std::to_string(c.q) + "\n";
    cases.push_back(c);
  }
  std::vector<std::string> answers = runOracle("eval_cases.py", input);
  ASSERT_EQ(answers.size(), cases.size()) << "seed " << s;
  int failures = 0;
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case &c = cases[i];
    if (c.got != answers[i] && ++failures <= 5)
      ADD_FAILURE() << "(" << c.part[0] << "+" << c.part[1] << "i)/(" << c.part[2] << "+"
                    << c.part[3] << "i) at scale " << c.q << " gives " << c.got << ", want "
                    << answers[i] << ", seed " << s;
  }
  EXPECT_EQ(failures, 0);
}

} // namespace
