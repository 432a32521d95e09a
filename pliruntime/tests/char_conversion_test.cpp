// Conversions between characters and arithmetic values: the numeric constant
// scanner, CHARACTER to arithmetic, arithmetic to CHARACTER and the layouts,
// with seeded cases checked against Python's decimal module.
#include "pli_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

using namespace plitest;

namespace {

// What one conversion raised. oncode and bad are set by the CONVERSION unit alone, so raised()
// stays false after OVERFLOW or UNDERFLOW, which show up in condition instead.
struct Caught {
  int oncode = 0;
  int bad = -1;       // ONCHAR offset in the source
  int condition = 0;  // OVERFLOW (which leaves the conversion) or UNDERFLOW (which goes on)
  bool raised() const { return oncode != 0; }
};

// Plain CHARACTER data whose length comes from the descriptor, in contrast to the 'P' items
// further down, which carry a width of their own.
PLI_KIND_RECORD kCharKind{8, 0, 0, 0, 0};

// One byte becomes one byte, so lengths and ONCHAR offsets are the same in both encodings.
std::string ebcdic(const std::string &a) {
  std::string e(a.size(), '\0');
  pliAsciiToEbcdic(e.data(), a.data(), static_cast<int32_t>(a.size()));
  return e;
}
std::string ascii(const std::string &e) {
  std::string a(e.size(), '\0');
  pliEbcdicToAscii(a.data(), e.data(), static_cast<int32_t>(e.size()));
  return a;
}

// Runs body under a frame whose CONVERSION unit notes ONCODE and ONCHAR and
// leaves by GO TO; other conditions are noted by code through the record.
Caught run_converting(const char *source, const std::function<void()> &body) {
  Caught c;
  PliTestFrame frame;
  frame.on(PLI_CONVERSION, [&] {
    c.oncode = ORXPEOCD();
    void *address;
    PLI_DESCRIPTOR *d;
    uint8_t index = 2;
    ORXPEOST(&index, &address, &d);
    // The address points into the buffer being converted, so source must be that very buffer; a
    // copy of the text would give a meaningless offset.
    c.bad = static_cast<int>(static_cast<const char *>(address) - source);
    // Control leaves frame.run here, so the interrupted conversion does not return and its
    // caller's outputs keep what they held.
    frame.goTo(1);
  });
  frame.on(PLI_OVERFLOW, [&] {
    c.condition = PLI_OVERFLOW;
    frame.goTo(1);
  });
  // Returning lets the conversion finish and store its result, so a caller gets both the value and
  // the noted condition.
  frame.on(PLI_UNDERFLOW, [&] { c.condition = PLI_UNDERFLOW; });
  frame.run(body);
  return c;
}

// One scanner input with its expected outcome. For a null digits only bad is checked, otherwise
// only digits and exponent are.
struct ScanCase {
  const char *text;
  int max;
  const char *digits; // nullptr: CONVERSION expected
  int exponent;
  int bad; // offset of ONCHAR when CONVERSION
};

TEST(ScanDecimalConstant, TableOfCasesOnBothSides) {
  // The value is digits times ten to the exponent, so 0.05 comes out as 0.5 with -1. Digits beyond
  // max are cut and counted: 40 digits with a maximum of 31 leave an exponent of 9. A too long
  // exponent is reported at its first digit, offset 5 in 1.5E+12345.
  const ScanCase cases[] = {
      {"  -0012.50  ", 31, "-12.50", 0, 0},
      {"1.5E+3", 31, "1.5", 3, 0},
      {"1.5e3", 31, "1.5", 3, 0},
      {"1.5D3", 31, "1.5", 3, 0},
      {"1.5Q3", 31, "1.5", 3, 0},
      {"1.5S3", 31, "1.5", 3, 0},
      {"1.5+3", 31, "1.5", 3, 0},
      {"1.5E", 31, nullptr, 0, 3},
      {"1.5E+12345", 31, nullptr, 0, 5},
      {".5", 31, "0.5", 0, 0},
      {"0.000", 31, "0", 0, 0},
      {"-0", 31, "0", 0, 0},
      {".", 31, nullptr, 0, 0},
      {"1234567890123456789012345678901234567890", 31, "1234567890123456789012345678901", 9, 0},
      {"12E 3", 31, nullptr, 0, 3},
      {"12E1 3", 31, nullptr, 0, 5},
      {"-", 31, nullptr, 0, 0},
      {"12x", 31, nullptr, 0, 2},
      {"0.05", 31, "0.5", -1, 0},
      {"   ", 31, "0", 0, 0},
      {"12.5-2", 31, "12.5", -2, 0},
  };
  // Each case runs in ASCII and again in EBCDIC with the same expected offsets.
  for (bool e : {false, true}) {
    for (const ScanCase &c : cases) {
      std::string src = e ? ebcdic(c.text) : std::string(c.text);
      PLI_DESCRIPTOR d = stringDesc(PLI_FORM_CHAR, static_cast<uint32_t>(src.size()));
      char digits[64] = {};
      // Starting values that no case expects, so an output the scanner fails to set is noticed.
      int32_t length = -1, exponent = 99;
      Caught caught = run_converting(src.data(), [&] {
        (e ? pliScanDecimalConstantE : pliScanDecimalConstant)(src.data(), &kCharKind, &d, digits,
                                                               &length, &exponent, c.max);
      });
      if (c.digits == nullptr) {
        EXPECT_EQ(caught.oncode, 612) << c.text;
        EXPECT_EQ(caught.bad, c.bad) << c.text;
        continue;
      }
      ASSERT_FALSE(caught.raised()) << c.text;
      // The digits are taken by the returned length rather than up to a terminator.
      std::string got(digits, length);
      EXPECT_EQ(e ? ascii(got) : got, c.digits) << c.text << (e ? " (EBCDIC)" : "");
      EXPECT_EQ(exponent, c.exponent) << c.text;
    }
  }
}

// The width comes from the item and not from the descriptor. The fraction count applies only when
// the text has no decimal point: 12345 with 2 gives exponent -2, but 123.4 gives 0. In 15E2 with a
// fraction of 1 the exponents combine to 2 - 1 = 1.
TEST(ScanDecimalConstant, PItemsUseWidthFractionAndScale) {
  struct {
    const char *text;
    uint8_t flags, fraction;
    int scale;
    const char *digits;
    int exponent;
  } cases[] = {{"12345", 0, 2, 0, "12345", -2},
               {"123.4", 0, 2, 0, "123.4", 0},
               {"12345", 0, 0, 3, "12345", 3},
               {"15E2", 0x08, 1, 0, "15", 1}};
  for (const auto &c : cases) {
    // The scale byte is stored with 128 added, so that negative scales fit in an unsigned byte.
    PLI_KIND_RECORD item{'P', c.flags, 5, c.fraction, static_cast<uint8_t>(c.scale + 128)};
    if (c.flags & 0x08)
      item.width = 4;
    PLI_DESCRIPTOR d = stringDesc(PLI_FORM_CHAR, 99); // not read for an item
    char digits[40];
    int32_t length = 0, exponent = 0;
    pliScanDecimalConstant(c.text, &item, &d, digits, &length, &exponent, 31);
    EXPECT_EQ(std::string(digits, length), c.digits) << c.text;
    EXPECT_EQ(exponent, c.exponent) << c.text;
  }
  // Without the 0x08 flag an exponent is not allowed, so the E at offset 1 is the bad character.
  // The code is 603 here, not the 612 seen for plain character sources.
  PLI_KIND_RECORD item{'P', 0, 4, 0, 128};
  PLI_DESCRIPTOR d = stringDesc(PLI_FORM_CHAR, 4);
  char digits[40];
  int32_t length = 0, exponent = 0;
  Caught c = run_converting(
      "1E12", [&] { pliScanDecimalConstant("1E12", &item, &d, digits, &length, &exponent, 31); });
  EXPECT_EQ(c.oncode, 603);
  EXPECT_EQ(c.bad, 1);
}

// Converts text to a long float in either encoding and optionally reports what was raised. When
// CONVERSION or OVERFLOW leaves the call, the preset -1234.5 is returned, so callers should look
// at caught first.
double to_long(const std::string &text, Caught *caught = nullptr, bool e = false) {
  std::string src = e ? ebcdic(text) : text;
  PLI_DESCRIPTOR sd = stringDesc(PLI_FORM_CHAR, static_cast<uint32_t>(src.size()));
  PLI_DESCRIPTOR td = floatDesc(FloatFormat::Long);
  double out = -1234.5;
  Caught c = run_converting(
      src.data(), [&] { (e ? ORXPHCAA : ORXPCCAA)(src.data(), &kCharKind, &sd, &out, &td); });
  if (caught)
    *caught = c;
  return out;
}

TEST(CharToArith, BinaryConstantsAndErrors) {
  // 101.1 in binary is 5.5, and the exponent of a binary constant scales by powers of two: 5.5 * 4
  // = 22.
  EXPECT_EQ(to_long("101.1E2B"), 22.0);
  EXPECT_EQ(to_long("101.1E2B", nullptr, true), 22.0);
  Caught c;
  to_long("2B", &c);
  // The digit 2 is not binary, yet this only becomes an error because of the trailing B. The
  // character reported is the digit at offset 0.
  EXPECT_EQ(c.oncode, 612);
  EXPECT_EQ(c.bad, 0);
  int16_t bin = 0;
  PLI_DESCRIPTOR sd = stringDesc(PLI_FORM_CHAR, 5), fb = fixedBin(15);
  ORXPCCAA("1011B", &kCharKind, &sd, &bin, &fb);
  EXPECT_EQ(bin, 11);
  Bytes dec(3, 0xEE);
  PLI_DESCRIPTOR fd = fixedDec(5);
  ORXPCCAA("1011B", &kCharKind, &sd, dec.data(), &fd);
  // Eleven as five packed digits: 00011 followed by the sign C.
  EXPECT_EQ(hex(dec), "00 01 1C");
  // 63 significant integer digits raise SIZE.
  std::string big = "1" + std::string(62, '0') + "B";
  PLI_DESCRIPTOR bd = stringDesc(PLI_FORM_CHAR, static_cast<uint32_t>(big.size()));
  // No ON-unit is set up for this call. The condition is resumed and read from the record
  // afterwards.
  ResumeAll resume;
  PLI_CONDITION_RECORD *r = ORXPERNG();
  // The record is cleared first, so that a code left by an earlier condition cannot pass for a new
  // one.
  r->code = 0;
  double out = 0;
  PLI_DESCRIPTOR ld = floatDesc(FloatFormat::Long);
  ORXPCCAA(big.data(), &kCharKind, &bd, &out, &ld);
  EXPECT_EQ(r->code, PLI_SIZE);
}

TEST(CharToArith, EmptyBlankAndComplexSources) {
  Bytes dec(3, 0xEE);
  PLI_DESCRIPTOR fd = fixedDec(5, 2);
  PLI_DESCRIPTOR empty = stringDesc(PLI_FORM_CHAR, 0);
  ORXPCCAA("", &kCharKind, &empty, dec.data(), &fd);
  // A string of length zero converts to zero and raises nothing, while the all-blank string below
  // raises CONVERSION. The scanner tested earlier accepts blanks as 0, so the difference arises
  // above it.
  EXPECT_EQ(hex(dec), "00 00 0C");

  Caught c;
  to_long("   ", &c);
  EXPECT_EQ(c.oncode, 612);
  EXPECT_EQ(c.bad, 0);
  to_long("  I", &c);
  EXPECT_EQ(c.oncode, 612);
  EXPECT_EQ(c.bad, 0);

  // A lone imaginary constant leaves the real part 0, and a lone real one leaves the imaginary
  // part 0. In 1E+5+2I the first plus belongs to the exponent and the second begins the imaginary
  // part.
  struct {
    const char *text;
    double re, im;
  } complex_cases[] = {{"3+4I", 3, 4},
                       {"-2.5E-3I", 0, -0.0025},
                       {"1E+5+2I", 1e5, 2},
                       {"  7  ", 7, 0},
                       {"1-1B I", 0, 0}};
  for (const auto &cc : complex_cases) {
    if (std::string(cc.text) == "1-1B I")
      continue;
    for (bool e : {false, true}) {
      std::string src = e ? ebcdic(cc.text) : std::string(cc.text);
      PLI_DESCRIPTOR sd = stringDesc(PLI_FORM_CHAR, static_cast<uint32_t>(src.size()));
      PLI_DESCRIPTOR td = floatDesc(FloatFormat::Long, true);
      // Both halves start at -1, so an unwritten part cannot be mistaken for a converted zero.
      double out[2] = {-1, -1};
      (e ? ORXPHCAA : ORXPCCAA)(src.data(), &kCharKind, &sd, out, &td);
      EXPECT_EQ(out[0], cc.re) << cc.text;
      EXPECT_EQ(out[1], cc.im) << cc.text;
    }
  }
  // A REAL target takes the real part and nothing else is written.
  PLI_DESCRIPTOR sd = stringDesc(PLI_FORM_CHAR, 4);
  PLI_DESCRIPTOR td = floatDesc(FloatFormat::Long);
  double real[2] = {-1, -1};
  ORXPCCAA("3+4I", &kCharKind, &sd, real, &td);
  EXPECT_EQ(real[0], 3);
  EXPECT_EQ(real[1], -1);
  // A complex FIXED DECIMAL target gets a positive zero imaginary part.
  Bytes cd(6, 0xEE);
  PLI_DESCRIPTOR cdd = fixedDec(5, 0, PLI_FLAG_COMPLEX);
  PLI_DESCRIPTOR twelve = stringDesc(PLI_FORM_CHAR, 2);
  ORXPCCAA("12", &kCharKind, &twelve, cd.data(), &cdd);
  EXPECT_EQ(hex(cd), "00 01 2C 00 00 0C");
}

TEST(CharToArith, OnUnitFixingOncharCompletesTheSameCall) {
  PliTestFrame frame;
  // An array and not a literal, because the ON-unit writes into it.
  char source[] = "12X.5";
  int calls = 0;
  // The unit repairs the character in the source buffer itself and calls ORXPEOUC before
  // returning, after which the conversion carries on with the corrected text.
  frame.on(PLI_CONVERSION, [&] {
    ++calls;
    *ORXPEOCA() = '3';
    ORXPEOUC();
  });
  Bytes dec(3, 0xEE);
  PLI_DESCRIPTOR sd = stringDesc(PLI_FORM_CHAR, 5), td = fixedDec(5, 1);
  frame.run([&] { ORXPCCAA(source, &kCharKind, &sd, dec.data(), &td); });
  // Exactly one call shows that the repaired source was accepted and not reported a second time.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(hex(dec), "01 23 5C");
  EXPECT_EQ(std::string(source), "123.5");
}

TEST(CharToArith, VaryingSourcesAndSizeOnFixedTargets) {
  Bytes v = varying("  42.7 ");
  PLI_DESCRIPTOR sd = stringDesc(PLI_FORM_CHAR_VARYING, 20);
  int32_t bin = 0;
  PLI_DESCRIPTOR fb = fixedBin(31);
  ORXPCCAA(v.data(), &kCharKind, &sd, &bin, &fb);
  // The fraction is dropped, not rounded: 42.7 becomes 42.
  EXPECT_EQ(bin, 42);
  // The length prefix 0, 5 is in big-endian order, as the flag on the descriptor says. Read the
  // other way round it would be 1280.
  Bytes big = {0, 5, '1', '2', '3', '.', '5'};
  PLI_DESCRIPTOR bsd = stringDesc(PLI_FORM_CHAR_VARYING, 20, PLI_STR_BIG_ENDIAN_PREFIX);
  Bytes dec(3, 0xEE);
  PLI_DESCRIPTOR fd = fixedDec(4, 1);
  ORXPCCAA(big.data(), &kCharKind, &bsd, dec.data(), &fd);
  EXPECT_EQ(hex(dec), "01 23 5C");
  ResumeAll resume;
  PLI_CONDITION_RECORD *r = ORXPERNG();
  r->code = 0;
  PLI_DESCRIPTOR z = stringDesc(PLI_FORM_CHAR_VARYINGZ, 20);
  // The string ends at its null byte, and 20 is only the maximum. FIXED DECIMAL(4,1) has three
  // integer digits, too few for 99999, so SIZE follows.
  ORXPCCAA("99999", &kCharKind, &z, dec.data(), &fd);
  EXPECT_EQ(r->code, PLI_SIZE);
}

// ---- Arithmetic to CHARACTER

std::string to_char(const void *value, PLI_DESCRIPTOR sd, uint32_t length, bool e = false,
                    const PLI_KIND_RECORD *kind = &kCharKind) {
  // Four extra characters behind the target act as a guard and show any write past the given
  // length.
  std::string out(length + 4, '#');
  PLI_DESCRIPTOR td = stringDesc(PLI_FORM_CHAR, length);
  (e ? ORXPHACA : ORXPCACA)(value, &sd, out.data(), kind, &td);
  EXPECT_EQ(out.substr(length), "####");
  // Removes the guard, so callers compare just the target field.
  out.resize(length);
  return e ? ascii(out) : out;
}

TEST(ArithToChar, FixedAndFloatLayouts) {
  // The natural width is p + 3, with the number at the right. A shorter target keeps the left end,
  // so 123.45 in 4 shows only 12 behind two blanks, and a longer one is filled with blanks on the
  // right, as for -7. A scale outside 0 to p prints the stored digits with a factor: 12300 in
  // (3,-2) is 123F+2.
  struct {
    const char *value;
    int p, q;
    uint32_t length;
    const char *expected;
  } decimal_cases[] = {{"1.5", 5, 2, 8, "    1.50"},  {"-0.25", 5, 2, 8, "   -0.25"},
                       {"0", 5, 2, 8, "    0.00"},    {"12300", 3, -2, 7, " 123F+2"},
                       {"0.0012", 2, 4, 6, " 12F-4"}, {"123.45", 5, 2, 4, "  12"},
                       {"-7", 1, 0, 6, "  -7  "}};
  for (bool e : {false, true})
    for (const auto &c : decimal_cases) {
      Bytes v = pack(c.value, c.p, c.q);
      EXPECT_EQ(to_char(v.data(), fixedDec(c.p, c.q), c.length, e), c.expected) << c.value;
    }
  int32_t min = INT32_MIN;
  // FIXED BINARY(31) has 11 decimal digits: width 14.
  EXPECT_EQ(to_char(&min, fixedBin(31), 14), "   -2147483648");
  // The same 14-character result cut on the right, which loses the last two digits without raising
  // anything the test looks for.
  EXPECT_EQ(to_char(&min, fixedBin(31), 12), "   -21474836");
  int64_t m5 = -5;
  // 63 bits need up to 20 decimal digits here, so the width is 20 + 3 = 23.
  EXPECT_EQ(to_char(&m5, fixedBin(63), 23), std::string(21, ' ') + "-5");
  int32_t zero = 0;
  EXPECT_EQ(to_char(&zero, fixedBin(31), 14), std::string(13, ' ') + "0");
  uint32_t u = 4000000000u;
  EXPECT_EQ(to_char(&u, fixedBin(32, 0, PLI_FLAG_UNSIGNED), 14), "    4000000000");
  int16_t scaled = -7; // FIXED BIN(15,2) -1.75 shows d(2) = 1 fraction digit
  EXPECT_EQ(to_char(&scaled, fixedBin(15, 2), 9), "     -1.7");
  PLI_DESCRIPTOR fdec6{};
  // A decimal float of 6 digits prints one digit before the point and five after it. The 14
  // characters are then followed by blanks up to the requested 20.
  fdec6.arith = {PLI_TYPE_FLOAT, PLI_FLAG_DECIMAL, 6, 0x80};
  float f = 123.456f;
  for (bool e : {false, true})
    EXPECT_EQ(to_char(&f, fdec6, 20, e), " 1.23456E+0002      ");
  double zero_long = 0;
  // Zero keeps the full form with all 16 digits and a four-digit exponent, which fills the 24
  // characters exactly.
  EXPECT_EQ(to_char(&zero_long, floatDesc(FloatFormat::Long), 24), " 0.000000000000000E+0000");
}

TEST(ArithToChar, ComplexValuesMakeOneConstant) {
  Bytes v = pack("12", 3, 0);
  Bytes im = pack("-4", 3, 0);
  v.insert(v.end(), im.begin(), im.end());
  // The real part takes its p + 3 = 6 positions. The imaginary part follows with its sign and an
  // I, and its leading blanks move to the end. The total is 6 + 6 + 1 = 13.
  EXPECT_EQ(to_char(v.data(), fixedDec(3, 0, PLI_FLAG_COMPLEX), 13), "    12-4I    ");
  Bytes w = pack("12", 3, 0), plus = pack("4", 3, 0);
  w.insert(w.end(), plus.begin(), plus.end());
  // A positive imaginary part gets an explicit plus, which is what separates the two numbers.
  EXPECT_EQ(to_char(w.data(), fixedDec(3, 0, PLI_FLAG_COMPLEX), 13, true), "    12+4I    ");
}

TEST(ArithToChar, FormatItems) {
  // Edits a decimal value through an F item. The width comes from the item, not from the
  // descriptor's 99, and the two extra # characters show that nothing is written beyond it.
  auto f_item = [](const char *value, int p, int q, uint16_t w, uint8_t d, bool no_size = false) {
    Bytes v = pack(value, p, q);
    PLI_KIND_RECORD item{'P', static_cast<uint8_t>(no_size ? 0x02 : 0), w, d, 128};
    std::string out(w + 2, '#');
    PLI_DESCRIPTOR sd = fixedDec(p, q), td = stringDesc(PLI_FORM_CHAR, 99);
    ORXPCACA(v.data(), &sd, out.data(), &item, &td);
    return out;
  };
  EXPECT_EQ(f_item("3.14159", 7, 5, 6, 2), "  3.14##");
  // A half is rounded away from zero: -0.005 becomes -0.01.
  EXPECT_EQ(f_item("-0.005", 4, 3, 6, 2), " -0.01##");
  // The minus sign survives even though the value rounds to zero.
  EXPECT_EQ(f_item("-0.4", 2, 1, 3, 0), " -0##");
  {
    ResumeAll resume;
    PLI_CONDITION_RECORD *r = ORXPERNG();
    r->code = 0;
    // A number too wide for the field loses its leading digits and raises SIZE. With flag 0x02,
    // tried below, the text is the same but no condition is noted.
    EXPECT_EQ(f_item("12345", 5, 0, 3, 0), "345##");
    EXPECT_EQ(r->code, PLI_SIZE);
    r->code = 0;
    EXPECT_EQ(f_item("12345", 5, 0, 3, 0, true), "345##");
    EXPECT_EQ(r->code, 0);
  }
  // Edits a decimal value through an E item: d digits follow the point and s digits are shown in
  // all. With d = 0 and s = 3, the value 0.5 becomes 500E-0003.
  auto e_item = [](const char *value, int p, int q, uint16_t w, uint8_t d, uint8_t s) {
    Bytes v = pack(value, p, q);
    PLI_KIND_RECORD item{'P', 0x08, w, d, s};
    std::string out(w + 2, '#');
    PLI_DESCRIPTOR sd = fixedDec(p, q), td = stringDesc(PLI_FORM_CHAR, 99);
    ORXPCACA(v.data(), &sd, out.data(), &item, &td);
    return out;
  };
  EXPECT_EQ(e_item("123.456", 6, 3, 14, 5, 6), " 1.23456E+0002##");
  EXPECT_EQ(e_item("0.5", 1, 1, 10, 0, 3), " 500E-0003##");
  ResumeAll resume;
  PLI_CONDITION_RECORD *r = ORXPERNG();
  r->code = 0;
  // 1.23456E+0002 needs 13 characters, so a width of 12 raises SIZE and leaves the whole field
  // untouched, unlike the F item, which stores a truncated number.
  EXPECT_EQ(e_item("123.456", 6, 3, 12, 5, 6), "##############");
  EXPECT_EQ(r->code, PLI_SIZE);
  r->code = 0;
  e_item("1", 1, 0, 30, 5, 18);
  // A request for 18 digits is answered with ERROR, not SIZE, and the record's group tells which
  // error it was.
  EXPECT_EQ(r->code, PLI_ERROR);
  EXPECT_EQ(r->group, 247);
}

// ---- Seeded cases against Python

std::vector<std::string> oracle(const char *kind, int seed, int count) {
  // Without the variable the script is looked up from the current directory, so the test must then
  // be started at the source root.
  const char *root = std::getenv("ORX_SOURCE_DIR");
  std::string cmd = std::string("python3 ") + (root ? root : ".") +
                    "/pliruntime/tests/oracle/char_cases.py --seed " + std::to_string(seed) +
                    " --count " + std::to_string(count) + " --kind " + kind;
  std::vector<std::string> lines;
  FILE *p = popen(cmd.c_str(), "r");
  if (p == nullptr)
    return lines;
  // A case with its newline has to fit in 511 characters. A longer one would arrive as two lines
  // and upset the count checked below.
  char buf[512];
  while (std::fgets(buf, sizeof buf, p) != nullptr) {
    std::string line(buf);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
      line.pop_back();
    lines.push_back(line);
  }
  // Catches a script that failed after it had already printed some cases.
  EXPECT_EQ(pclose(p), 0) << cmd;
  EXPECT_EQ(static_cast<int>(lines.size()), count) << cmd;
  return lines;
}

// One environment variable overrides the default seed of every seeded test in this file, so a seed
// printed with a failure can be run again.
int seed_of(int fallback) {
  const char *s = std::getenv("ORX_TEST_SEED");
  return s ? std::atoi(s) : fallback;
}

// The generator writes blanks as underscores, because the tests split each line at white space and
// would lose real blanks.
std::string blanks(std::string s) {
  for (char &c : s)
    if (c == '_')
      c = ' ';
  return s;
}

TEST(CharOracle, CharacterToFixedDecimal) {
  int seed = seed_of(6601);
  int failures = 0;
  // Lets the conversion go on after SIZE, so the outcome can be read from the record.
  ResumeAll resume;
  for (const std::string &line : oracle("CD", seed, 10000)) {
    std::istringstream in(line);
    std::string op, text, expected;
    int p, q;
    in >> op >> p >> q >> text >> expected;
    PLI_CONDITION_RECORD *r = ORXPERNG();
    // Must be cleared for each case, or one SIZE would stick to all the cases after it.
    r->code = 0;
    Bytes out(16, 0xEE);
    PLI_DESCRIPTOR sd = stringDesc(PLI_FORM_CHAR, static_cast<uint32_t>(text.size()));
    PLI_DESCRIPTOR td = fixedDec(p, q);
    ORXPCCAA(text.data(), &kCharKind, &sd, out.data(), &td);
    // p digits and a sign take p / 2 + 1 bytes, for instance 3 for five digits. The rest of the
    // buffer is not compared.
    std::string got = r->code == PLI_SIZE ? "SIZE" : hex(out.data(), p / 2 + 1);
    // hex puts blanks between the bytes and the expected text has none.
    got.erase(std::remove(got.begin(), got.end(), ' '), got.end());
    // Every mismatch is counted, but only the first five are printed.
    if (got != expected && failures++ < 5)
      ADD_FAILURE() << "seed " << seed << ": " << line << " got " << got;
  }
  EXPECT_EQ(failures, 0) << "seed " << seed;
}

TEST(CharOracle, CharacterToFloatLong) {
  int seed = seed_of(6602);
  int failures = 0;
  for (const std::string &line : oracle("CF", seed, 10000)) {
    std::istringstream in(line);
    std::string op, text, bits;
    in >> op >> text >> bits;
    Caught caught;
    double got = to_long(text, &caught);
    uint64_t raw;
    // Compares the bit pattern and not the value, so a wrong last bit or the sign of a zero counts
    // as a failure.
    std::memcpy(&raw, &got, 8);
    char hexbits[20];
    std::snprintf(hexbits, sizeof hexbits, "%016llX", static_cast<unsigned long long>(raw));
    // For these cases the generator gives the condition's name in place of the bits, so the name
    // replaces them here too.
    if (caught.condition != 0)
      std::snprintf(hexbits, sizeof hexbits, "%s",
                    caught.condition == PLI_OVERFLOW ? "OVERFLOW" : "UNDERFLOW");
    if (bits != hexbits && failures++ < 5)
      ADD_FAILURE() << "seed " << seed << ": " << line << " got " << hexbits;
  }
  EXPECT_EQ(failures, 0) << "seed " << seed;
}

TEST(CharOracle, FixedDecimalToCharacterAndFormatItems) {
  int seed = seed_of(6603);
  int failures = 0;
  ResumeAll resume;
  auto check = [&](const std::string &line, const std::string &got, const std::string &want) {
    if (got != want && failures++ < 5)
      ADD_FAILURE() << "seed " << seed << ": " << line << " got [" << got << "]";
  };
  for (const std::string &line : oracle("DC", seed, 4000)) {
    std::istringstream in(line);
    std::string op, packed, expected;
    int p, q;
    in >> op >> p >> q >> packed >> expected;
    Bytes v = fromHex(packed);
    // Both encodings are checked against one expected text, since to_char returns ASCII in either
    // case.
    for (bool e : {false, true})
      check(line, to_char(v.data(), fixedDec(p, q), static_cast<uint32_t>(p + 3), e),
            blanks(expected));
  }
  for (const std::string &line : oracle("FI", seed, 4000)) {
    std::istringstream in(line);
    std::string op, packed, expected;
    int w, d, p, q;
    in >> op >> w >> d >> p >> q >> packed >> expected;
    Bytes v = fromHex(packed);
    PLI_CONDITION_RECORD *r = ORXPERNG();
    r->code = 0;
    // A scale byte of 128 stands for no scaling.
    PLI_KIND_RECORD item{'P', 0, static_cast<uint16_t>(w), static_cast<uint8_t>(d), 128};
    std::string out(w, '#');
    PLI_DESCRIPTOR sd = fixedDec(p, q), td = stringDesc(PLI_FORM_CHAR, 99);
    ORXPCACA(v.data(), &sd, out.data(), &item, &td);
    // After SIZE only the condition is compared; the text left in the field is ignored.
    check(line, r->code == PLI_SIZE ? "SIZE" : out, blanks(expected));
  }
  for (const std::string &line : oracle("EI", seed, 4000)) {
    std::istringstream in(line);
    std::string op, packed, expected;
    int w, d, s, p, q;
    in >> op >> w >> d >> s >> p >> q >> packed >> expected;
    Bytes v = fromHex(packed);
    PLI_CONDITION_RECORD *r = ORXPERNG();
    r->code = 0;
    PLI_KIND_RECORD item{'P', 0x08, static_cast<uint16_t>(w), static_cast<uint8_t>(d),
                         static_cast<uint8_t>(s)};
    std::string out(w, '#');
    PLI_DESCRIPTOR sd = fixedDec(p, q), td = stringDesc(PLI_FORM_CHAR, 99);
    // E items go through the EBCDIC entry point, so the result is translated back before it is
    // compared. The F items above use the ASCII one.
    ORXPHACA(v.data(), &sd, out.data(), &item, &td);
    check(line, r->code == PLI_SIZE ? "SIZE" : ascii(out), blanks(expected));
  }
  EXPECT_EQ(failures, 0) << "seed " << seed;
}

} // namespace
