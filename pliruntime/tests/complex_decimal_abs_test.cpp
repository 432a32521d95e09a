// ABS of COMPLEX FIXED DECIMAL values: the truncating steps give the digits
// a Python model of the same steps gives, one below the exact modulus at
// most; a modulus of 32 digits raises FIXEDOVERFLOW and stores nothing.
#include "pli_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

using namespace plitest;

namespace {

Bytes complexValue(const std::string &re, const std::string &im, int precision, int scale = 0) {
  Bytes v = pack(re, precision, scale), i = pack(im, precision, scale);
  v.insert(v.end(), i.begin(), i.end());
  return v;
}

std::string abs_of(const std::string &re, const std::string &im, int precision, int scale,
                   int result_precision) {
  PLI_DESCRIPTOR dx = fixedDec(precision, scale, PLI_FLAG_COMPLEX);
  PLI_DESCRIPTOR dr = fixedDec(result_precision, scale);
  Bytes x = complexValue(re, im, precision, scale);
  Bytes r(static_cast<size_t>(result_precision / 2 + 1), 0xEE);
  ORXPMRVA(x.data(), &dx, r.data(), &dr);
  return hex(r);
}

TEST(ComplexDecimalAbs, Table) {
  struct Case {
    const char *re, *im;
    int p, q;
    const char *want;
  } cases[] = {{"0", "0", 5, 0, "0"},   {"3", "4", 5, 0, "5"},          {"30", "40", 5, 0, "50"},
               {"-3", "-4", 5, 0, "5"}, {"7", "0", 5, 0, "7"},          {"0", "7", 5, 0, "7"},
               {"1", "1", 5, 0, "1"},   {"1.00", "1.00", 5, 2, "1.41"}, {"5", "12", 5, 0, "12"},
               {"8", "15", 5, 0, "16"}, {"6", "8", 5, 0, "10"}};
  for (const Case &c : cases)
    EXPECT_EQ(abs_of(c.re, c.im, c.p, c.q, 9), hex(pack(c.want, 9, c.q))) << c.re << " " << c.im;
  // -0 + 0i is 0 with the plus sign.
  PLI_DESCRIPTOR dx = fixedDec(5, 0, PLI_FLAG_COMPLEX), dr = fixedDec(5);
  Bytes x = {0x00, 0x00, 0x0D, 0x00, 0x00, 0x0C}, r(3);
  ORXPMRVA(x.data(), &dx, r.data(), &dr);
  EXPECT_EQ(hex(r), "00 00 0C");
}

TEST(ComplexDecimalAbs, ThirtyTwoDigitsRaiseFixedoverflowAndStoreNothing) {
  std::string nines(31, '9');
  PLI_DESCRIPTOR dx = fixedDec(31, 0, PLI_FLAG_COMPLEX), dr = fixedDec(31);
  Bytes x = complexValue(nines, nines, 31), r(16, 0xEE);
  PliTestFrame frame;
  int raised = 0;
  frame.on(PLI_FIXEDOVERFLOW, [&] { ++raised; }); // returns: nothing is stored
  frame.run([&] { ORXPMRVA(x.data(), &dx, r.data(), &dr); });
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(hex(r), hex(Bytes(16, 0xEE)));
}

TEST(ComplexDecimalAbs, SeededValuesAgreeWithTheModelOfTheSteps) {
  unsigned s = testSeed(138u);
  std::mt19937_64 rng(s);
  struct Case {
    std::string re, im, got;
  };
  std::vector<Case> cases;
  std::string input;
  for (int i = 0; i < 3000; ++i) {
    auto digits = [&] {
      int n = 1 + static_cast<int>(rng() % 15);
      std::string t = (rng() & 1) ? "-" : "";
      for (int k = 0; k < n; ++k)
        t += static_cast<char>('0' + rng() % 10);
      return t;
    };
    Case c{digits(), digits(), ""};
    PLI_DESCRIPTOR dx = fixedDec(15, 0, PLI_FLAG_COMPLEX), dr = fixedDec(31);
    Bytes x = complexValue(c.re, c.im, 15), r(16);
    ORXPMRVA(x.data(), &dx, r.data(), &dr);
    std::string h = hex(r), d;
    for (char ch : h)
      if (ch != ' ')
        d += ch;
    d.pop_back();
    size_t first = d.find_first_not_of('0');
    c.got = first == std::string::npos ? "0" : d.substr(first);
    input += "A " + c.re + " " + c.im + "\n";
    cases.push_back(c);
  }
  std::vector<std::string> answers = runOracle("eval_cases.py", input);
  ASSERT_EQ(answers.size(), cases.size()) << "seed " << s;
  int failures = 0;
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case &c = cases[i];
    const std::string &want = answers[i];
    if (c.got != want && ++failures <= 5)
      ADD_FAILURE() << "ABS(" << c.re << "+" << c.im << "i) gives " << c.got << ", want " << want
                    << ", seed " << s;
  }
  EXPECT_EQ(failures, 0);
}

} // namespace
