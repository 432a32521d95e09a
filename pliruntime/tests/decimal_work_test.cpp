// Decimal digit strings, decimal work values and their digit characters.
#include "pli_test_support.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace plitest;

namespace {

// Checks conversions between digit strings, packed fixed decimals, floats and a work value of 34
// packed digits with a sign and an exponent. The row type feeds the table of the first test; the
// other tests build a value, convert it and compare the resulting bytes or characters. Lost
// high-order digits show up as PLI_SIZE in the condition record, whose code is cleared before each
// conversion checked for it.
struct DigitsRow {
  const char *text;
  int exponent, p, q;
  const char *expected;
  bool size;
};

TEST(DecimalWork, DigitStringsToFixedDecimal) {
  const DigitsRow rows[] = {
      {"-0.00", 0, 5, 2, "00 00 0C", false}, {"-12.345", 0, 5, 2, "01 23 4D", false},
      {"123", 2, 5, 0, "12 30 0C", false},   {"123", 2, 4, 0, "02 30 0C", true},
      {"+7.5", -1, 3, 2, "07 5C", false},    {"-.5", 0, 1, 0, "0C", false},
      {"99999", 0, 3, -2, "99 9C", false},   {"1.", 3, 5, 1, "10 00 0C", false},
  };
  for (const DigitsRow &r : rows) {
    SCOPED_TRACE(r.text);
    ResumeAll resume;
    PLI_CONDITION_RECORD *rec = ORXPERNG();
    rec->code = 0;
    PLI_DESCRIPTOR td = fixedDec(r.p, r.q);
    uint8_t out[20];
    std::memset(out, 0xAA, sizeof out);
    // Digits below the target scale are cut without SIZE, so 99999 at scale -2 gives 999. Lost
    // high digits do raise it: 123 with exponent 2 is 12300, and precision 4 keeps 2300.
    pliDigitsToFixedDec(r.text, static_cast<int32_t>(std::strlen(r.text)), r.exponent, &td, out);
    EXPECT_EQ(hex(out, static_cast<size_t>(r.p / 2 + 1)), r.expected);
    // A field takes p / 2 + 1 bytes; the 0xAA after it must survive.
    EXPECT_EQ(out[r.p / 2 + 1], 0xAA);
    EXPECT_EQ(rec->code == PLI_SIZE, r.size);
  }
  // The EBCDIC twin reads EBCDIC characters.
  PLI_DESCRIPTOR td = fixedDec(5, 2);
  uint8_t out[3];
  pliDigitsToFixedDecE("\x60\xF1\xF2\x4B\xF3\xF4\xF5", 7, 0, &td, out);
  EXPECT_EQ(hex(out, 3), "01 23 4D");
}

TEST(DecimalWork, UnpackingWorkValues) {
  PLI_BCD_WORK w{};
  w.sign = 0x80;
  char text[36];
  EXPECT_EQ(pliUnpackBcd(&w, text), 0);
  EXPECT_EQ(std::string(text, 35), "-" + std::string(34, '0'));
  w.sign = 0;
  // digits[16] holds the leading pair and digits[0] the last. Nibbles above 9 are not rejected: A
  // and F follow '9' as ':' and '?', or as FA and FF in EBCDIC.
  w.digits[16] = 0x12;
  w.digits[0] = 0xAF;
  pliUnpackBcd(&w, text);
  EXPECT_EQ(std::string(text, 35), "+12" + std::string(30, '0') + ":?");
  pliUnpackBcdE(&w, text);
  EXPECT_EQ(hex(text, 3), "4E F1 F2");
  EXPECT_EQ(hex(text + 33, 2), "FA FF");
}

TEST(DecimalWork, DigitsToWorkValueAndFloat) {
  // A sign and exactly 34 digits: 25 followed by 32 zeros, times 10 to the -33, is 2.5.
  std::string digits = "-" + std::string("25") + std::string(32, '0');
  PLI_BCD_WORK w;
  pliDigitsToBcd(digits.c_str(), -33, &w);
  EXPECT_EQ(w.digits[16], 0x25);
  EXPECT_EQ(w.sign, 0x80);
  EXPECT_EQ(w.exponent, -33);
  long double x = 0;
  EXPECT_EQ(pliBcdToFloat(&w, &x), 0);
  EXPECT_EQ(x, -2.5L);
  PLI_DESCRIPTOR td = fixedDec(3, 1);
  uint8_t out[2];
  pliBcdToFixedDec(&w, out, &td);
  EXPECT_EQ(hex(out, 2), "02 5D");
  ResumeAll resume;
  PLI_CONDITION_RECORD *rec = ORXPERNG();
  rec->code = 0;
  // Precision 1 and scale 1 leave room only for the 5 of 2.5, in one byte.
  PLI_DESCRIPTOR narrow = fixedDec(1, 1);
  out[1] = 0xAA;
  pliBcdToFixedDec(&w, out, &narrow);
  EXPECT_EQ(rec->code, PLI_SIZE);
  EXPECT_EQ(hex(out, 2), "5D AA");
  rec->code = 0;
  // 2.50 loses its 2; an even precision leaves the top nibble zero.
  PLI_DESCRIPTOR even = fixedDec(2, 2);
  pliBcdToFixedDec(&w, out, &even);
  EXPECT_EQ(rec->code, PLI_SIZE);
  EXPECT_EQ(hex(out, 2), "05 0D");
}

TEST(DecimalWork, DigitRecordsOfFloatAndPacked) {
  PLI_DESCRIPTOR fl = floatDesc(FloatFormat::Long);
  double x = -0.125;
  char text[36];
  int32_t exponent = 0;
  pliFloatToDigits(&x, &fl, text, &exponent);
  // The float's digits start at the left: 125 and 31 zeros, times 10 to the -34, is 0.125.
  EXPECT_EQ(std::string(text, 35), "-125" + std::string(31, '0'));
  EXPECT_EQ(exponent, -34);
  double zero = 0;
  pliFloatToDigits(&zero, &fl, text, &exponent);
  EXPECT_EQ(std::string(text, 35), "+" + std::string(34, '0'));
  EXPECT_EQ(exponent, 0);
  PLI_DESCRIPTOR dd = fixedDec(5, 2);
  int32_t ps[2] = {};
  pliPackedToDigits(pack("-123.45", 5, 2, 0xB).data(), &dd, text, ps);
  // Packed digits stand at the right instead, and precision and scale come back in ps.
  EXPECT_EQ(std::string(text, 35), "-" + std::string(29, '0') + "12345");
  EXPECT_EQ(ps[0], 5);
  EXPECT_EQ(ps[1], 2);
  PLI_DESCRIPTOR one = fixedDec(1);
  pliPackedToDigitsE(pack("7", 1).data(), &one, text, ps);
  EXPECT_EQ(hex(text, 1), "4E");
  EXPECT_EQ(hex(text + 34, 1), "F7");
}

} // namespace
