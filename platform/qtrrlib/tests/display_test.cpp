// The display service writes its texts into _qtrDebugBuf.
#include "qtrrlib.h"
#include "tool_runner.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The two control blocks differ only in byte 6, which is 0x2E in kFloat. Zoned, binary and text
// items are shown with kPlain, floating-point items with kFloat.
const unsigned char kPlain[8] = {1, 0, 0, 0, 1, 0, 0, 0};
const unsigned char kFloat[8] = {1, 0, 0, 0, 1, 0, 0x2E, 0};

// Runs one item through the display service and returns the text it left in the global buffer. The
// '#' fill makes a stray write visible: after a text of n characters and its NUL, byte n + 1 must
// still be '#'. A text may therefore have at most 254 characters in the 256-byte buffer.
std::string show(const void *control, const void *address, int32_t length, int32_t digits,
                 int32_t kind) {
  std::vector<char> buffer(256, '#');
  _qtrDebugBuf = buffer.data();
  const CobDisplayItem item{address, length, digits, kind};
  _qtrcDisplay(control, &item);
  // The global is cleared before the vector dies, so no later call can write through a dangling
  // pointer.
  _qtrDebugBuf = nullptr;
  const size_t n = std::strlen(buffer.data());
  EXPECT_EQ(buffer[n + 1], '#') << "wrote past the text and its NUL";
  return std::string(buffer.data(), n);
}

TEST(Display, PackedThroughZndLSAndBinary) {
  unsigned char packed[10];
  _qtrcBCD_CONV_Int8_To_Pckd(-42, packed, 18);
  // One sign position and 18 digits make 19 characters with no NUL, so the item below passes the
  // length 19 itself.
  char zoned[19];
  _qtrcBCD_CONV_Pckd_To_ZndLS(packed, zoned, 18, 18);
  EXPECT_EQ(show(kPlain, zoned, 19, 18, 2), "-000000000000000042");
  const int64_t v = -42;
  EXPECT_EQ(show(kPlain, &v, 8, 18, 3), "-000000000000000042");
  const int64_t p = 7;
  EXPECT_EQ(show(kPlain, &p, 8, 18, 3), "000000000000000007");
  const int64_t big = INT64_MIN; // 19 digits are all shown
  EXPECT_EQ(show(kPlain, &big, 8, 18, 3), "-9223372036854775808");
  EXPECT_EQ(show(kPlain, "AB\x82\x60", 4, 2, 4), "AB\x82\x60");
  EXPECT_EQ(show(kPlain, "", 0, 0, 2), "");
}

TEST(Display, FloatsAgainstPythonFormatting) {
  std::mt19937_64 rng(5);
  std::vector<double> doubles = {1.5, -1.5, 0.1, -2.5e-7, 123456789.0, 0.0, 6.02e23, -1e-30};
  // The significand is below 2^53 and the power of two runs from -150 to 49, so each value stays
  // below 2^102. That still fits a float, and the decimal exponent keeps two digits, which the
  // fixed text widths below depend on.
  for (int i = 0; i < 40; ++i)
    doubles.push_back(
        std::ldexp(static_cast<double>(rng() >> 11), static_cast<int>(rng() % 200) - 150) *
        ((rng() & 1) ? -1 : 1));
  std::ostringstream in;
  for (double d : doubles) {
    const float f = static_cast<float>(d);
    char line[128];
    // %a writes the value exactly in hexadecimal, so the script formats the very same number. A
    // decimal text could already be rounded.
    std::snprintf(line, sizeof line, "%a %a\n", static_cast<double>(f), d);
    in << line;
  }
  // One digit before the point plus 7 or 16 after it matches the digit counts 8 and 17 passed to
  // show().
  const std::string script = "import sys\n"
                             "for l in sys.stdin:\n"
                             "  f, d = (float.fromhex(x) for x in l.split())\n"
                             "  print('%.7E %.16E' % (f, d))\n";
  {
    std::ofstream s(qtrtest::tempDir() + "/fmt.py");
    s << script;
  }
  std::istringstream out(
      qtrtest::runTool("/usr/bin/python3 " + qtrtest::tempDir() + "/fmt.py", in.str(), "fmt"));
  for (double d : doubles) {
    const float f = static_cast<float>(d);
    std::string wantF;
    std::string wantD;
    out >> wantF >> wantD;
    const std::string gotF = show(kFloat, &f, 4, 8, 1);
    const std::string gotD = show(kFloat, &d, 8, 17, 1);
    // 14 is sign, digit, point, 7 digits, E, exponent sign and 2 exponent digits; the double has
    // 16 digits after the point and so 23. These widths put the exponent sign at index 11 and at
    // index 20.
    ASSERT_EQ(gotF.size(), 14u) << gotF;
    ASSERT_EQ(gotD.size(), 23u) << gotD;
    // Blank sign positions stand for plus.
    auto normal = [](std::string s) {
      // The leading blank goes first because Python prints no plus there. A blank that remains is
      // the exponent sign, which Python does print: " 1.5000000E 00" becomes "1.5000000E+00".
      if (s[0] == ' ')
        s.erase(0, 1);
      for (char &c : s)
        if (c == ' ')
          c = '+';
      return s;
    };
    EXPECT_EQ(normal(gotF), wantF);
    EXPECT_EQ(normal(gotD), wantD);
    EXPECT_EQ(gotF[0] == '-', std::signbit(f));
    EXPECT_EQ(gotF[11] == '-', wantF.substr(wantF.find('E') + 1, 1) == "-");
    EXPECT_EQ(gotD[20] == '-', wantD.substr(wantD.find('E') + 1, 1) == "-");
  }
}

} // namespace
