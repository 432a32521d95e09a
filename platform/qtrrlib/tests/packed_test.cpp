// Packed and zoned work of the stand-in, with GnuCOBOL's bytes as the oracle.
#include "qtrrlib.h"
#include "qtrrlib_test.h"
#include "tool_runner.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Int128 = __int128;

// Gives two upper-case digits per byte, so expected packed fields can be written as text with the
// sign as the last digit. With n = 0 the result is empty.
std::string hex(const void *p, size_t n) {
  std::string s;
  char b[4];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(b, sizeof b, "%02X", static_cast<const unsigned char *>(p)[i]);
    s += b;
  }
  return s;
}

// A packed field has one half-byte per digit and one for the sign, which makes digits / 2 + 1
// bytes: 3 digits take 2 bytes, 18 take 10. An even count leaves a zero half-byte in front. The
// 16-byte buffer is enough for 31 digits.
std::string packedOf(int64_t v, int digits) {
  std::array<unsigned char, 16> buf{};
  _qtrcBCD_CONV_Int8_To_Pckd(v, buf.data(), digits);
  return hex(buf.data(), static_cast<size_t>(digits / 2 + 1));
}

// The way back from packedOf(): hex text to bytes to number. The text may have at most 32 hex
// digits, the size of the buffer, and the value passes through an int64_t, so larger results must
// be compared as text.
Int128 valueOf(const std::string &hexBytes, int digits) {
  std::array<unsigned char, 16> buf{};
  for (size_t i = 0; i < hexBytes.size() / 2; ++i)
    buf[i] = static_cast<unsigned char>(std::stoi(hexBytes.substr(2 * i, 2), nullptr, 16));
  int64_t v = 0;
  _qtrcBCD_CONV_Pckd_To_Int8(buf.data(), digits, &v);
  return v;
}

TEST(Packed, MinusFortyTwoInEighteenDigits) {
  // The last half-byte is the sign, D for minus and C for plus. 18 digits are even, so one padding
  // zero stands in front of them.
  EXPECT_EQ(packedOf(-42, 18), "0000000000000000042D");
  EXPECT_EQ(packedOf(42, 18), "0000000000000000042C");
}

// GnuCOBOL's COMP-3 and signed DISPLAY bytes for the same values.
TEST(Packed, AgreesWithGnuCobolBytes) {
  const int64_t values[] = {0,
                            1,
                            -1,
                            42,
                            -42,
                            999999999999999999,
                            -999999999999999999,
                            123456789012345678,
                            -5,
                            10,
                            7070707,
                            -31415926535};
  // The counts include even and odd ones, so fields with and without the padding half-byte are
  // both compared.
  const int digitCounts[] = {18, 17, 11, 5};
  std::ostringstream cob;
  cob << "       >>SOURCE FORMAT IS FREE\nIDENTIFICATION "
         "DIVISION.\nPROGRAM-ID. P.\n"
      << "DATA DIVISION.\nWORKING-STORAGE SECTION.\n";
  int n = 0;
  struct Item {
    int64_t value;
    int digits;
  };
  std::vector<Item> items;
  for (int digits : digitCounts) {
    for (int64_t v : values) {
      Int128 limit = 1;
      for (int i = 0; i < digits; ++i)
        limit *= 10;
      // A value must fit its picture to be declared. For 5 digits the limit is 100000, so 7070707
      // is skipped there but kept at 11 digits and more.
      if (v >= limit || v <= -limit)
        continue;
      cob << "01 P" << n << " PIC S9(" << digits << ") COMP-3 VALUE " << v << ".\n";
      // Redefining the number as PIC X makes DISPLAY write its raw bytes instead of an edited
      // number.
      cob << "01 P" << n << "X REDEFINES P" << n << " PIC X(" << digits / 2 + 1 << ").\n";
      cob << "01 Z" << n << " PIC S9(" << digits << ") VALUE " << v << ".\n";
      cob << "01 Z" << n << "X REDEFINES Z" << n << " PIC X(" << digits << ").\n";
      // Items are stored in the order of the declarations, because the output is cut up by
      // position alone.
      items.push_back({v, digits});
      ++n;
    }
  }
  cob << "PROCEDURE DIVISION.\n";
  // Each item gives its packed bytes and then its zoned bytes. NO ADVANCING keeps line ends out,
  // so the output is one run of fixed-width fields.
  for (int i = 0; i < n; ++i)
    cob << "DISPLAY P" << i << "X WITH NO ADVANCING\nDISPLAY Z" << i << "X WITH NO ADVANCING\n";
  cob << "STOP RUN.\n";
  const std::string dir = qtrtest::tempDir();
  {
    std::ofstream f(dir + "/p.cob");
    f << cob.str();
  }
  // This needs cobc on the PATH. A failed compile or run ends the test here, since there would be
  // no bytes to compare with.
  ASSERT_EQ(std::system(("cd " + dir + " && cobc -x -o p p.cob && ./p > p.out").c_str()), 0);
  std::ifstream f(dir + "/p.out", std::ios::binary);
  const std::string out((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  size_t pos = 0;
  for (const Item &item : items) {
    // The widths must match the PIC X lengths declared above: an 11-digit item takes 6 packed and
    // 11 zoned bytes.
    const size_t pb = static_cast<size_t>(item.digits / 2 + 1);
    const size_t zb = static_cast<size_t>(item.digits);
    // Fatal on purpose: with short output, the reads below would run past its end.
    ASSERT_LE(pos + pb + zb, out.size());
    const std::string cobPacked = hex(out.data() + pos, pb);
    const std::string cobZoned = out.substr(pos + pb, zb);
    pos += pb + zb;
    SCOPED_TRACE(std::to_string(item.value) + " in " + std::to_string(item.digits));
    EXPECT_EQ(packedOf(item.value, item.digits), cobPacked);
    // Zoned to packed and back.
    std::array<unsigned char, 16> p{};
    // The packed result of this call is also the input of the conversion back, so a wrong sign or
    // digit shows up in both checks.
    _qtrcBCD_CONV_ZndTO_To_Pckd(cobZoned.data(), p.data(), item.digits, item.digits);
    EXPECT_EQ(hex(p.data(), pb), cobPacked);
    std::string z(zb, '?');
    _qtrcBCD_CONV_Pckd_To_ZndTO(p.data(), z.data(), item.digits, item.digits);
    EXPECT_EQ(z, cobZoned);
  }
  // Bytes left over would mean that the widths assumed here and those of the COBOL program differ.
  EXPECT_EQ(pos, out.size());
}

// A target that is too short loses digits on the left without an error: -123456 in 3 digits gives
// 456 and keeps its minus. If only zeros are left, as with -1000 in 3 digits, the sign becomes
// plus.
TEST(Packed, ConversionsKeepLowDigitsAndSign) {
  EXPECT_EQ(packedOf(-123456, 3), "456D");
  EXPECT_EQ(packedOf(123456, 4), "03456C");
  EXPECT_EQ(packedOf(-1000, 3), "000C"); // nothing left but zero
  std::array<unsigned char, 16> p{};
  _qtrcBCD_CONV_Uns8_To_Pckd(~uint64_t{0}, p.data(),
                             18); // 18446744073709551615
  EXPECT_EQ(hex(p.data(), 10), "0446744073709551615C");
  // 20 digits hold the whole number; with the sign and the padding half-byte they take 11 bytes.
  _qtrcBCD_CONV_Uns8_To_Pckd(~uint64_t{0}, p.data(), 20);
  EXPECT_EQ(hex(p.data(), 11), "018446744073709551615C");
  // The magnitude 9223372036854775808 does not fit a positive int64_t, so this row fails if the
  // conversion simply negates its argument.
  _qtrcBCD_CONV_Int8_To_Pckd(INT64_MIN, p.data(), 19);
  EXPECT_EQ(hex(p.data(), 10), "9223372036854775808D");
  uint64_t u = 0;
  // Reading into an unsigned number gives the magnitude and drops the minus sign.
  _qtrcBCD_CONV_Pckd_To_Uns8(p.data(), 19, &u);
  EXPECT_EQ(u, uint64_t{9223372036854775808ull});
  std::string zoned(4, '?');
  // The last character carries digit and sign together: 'p' is 0 with a minus. The low four digits
  // of -12345670 are 5670, so the result is "567p".
  const std::string source = "1234567p"; // -12345670
  _qtrcBCD_CONV_ZndTO_To_ZndTO(source.data(), zoned.data(), 4, 8);
  EXPECT_EQ(zoned, "567p");
}

TEST(Packed, ShiftsTable) {
  struct Case {
    int64_t value;
    int sourceDigits, targetDigits, places;
    bool left;
    int64_t expected;
  };
  // The rows cover digits lost on the left (12300 in 4 digits gives 2300), right shifts that cut
  // without rounding (123456 by 3 gives 123), a shift by more places than there are digits, and a
  // shift by zero.
  const Case cases[] = {
      {5, 18, 20, 2, true, 500},       {-5, 18, 20, 2, true, -500},
      {123, 3, 4, 2, true, 2300},      {999, 18, 30, 12, true, 0}, // checked below
      {123456, 18, 18, 3, false, 123}, {-123456, 18, 18, 3, false, -123},
      {999, 18, 18, 3, false, 0},      {7, 18, 18, 40, false, 0},
      {-42, 18, 18, 0, true, -42},     {4321, 18, 3, 1, true, -1}, // checked below
  };
  for (const Case &c : cases) {
    std::array<unsigned char, 16> src{};
    std::array<unsigned char, 16> dst{};
    _qtrcBCD_CONV_Int8_To_Pckd(c.value, src.data(), c.sourceDigits);
    // The target's digit count comes before the source's, although the source pointer comes first.
    // Swapping the two would still compile.
    const void *r = c.left ? _qtrcBCD_SHFD_Pckd_Left(src.data(), dst.data(), c.targetDigits,
                                                     c.sourceDigits, c.places)
                           : _qtrcBCD_SHFD_Pckd_Right(src.data(), dst.data(), c.targetDigits,
                                                      c.sourceDigits, c.places);
    EXPECT_EQ(r, dst.data());
    const std::string got = hex(dst.data(), static_cast<size_t>(c.targetDigits / 2 + 1));
    // These two rows are compared as bytes and their expected field is not used. The first proves
    // the position of the digits over the full 16 bytes: 999, twelve zeros, then the sign.
    if (c.value == 999 && c.left)
      EXPECT_EQ(got, "0000000000000000999000000000000C");
    else if (c.value == 4321)
      EXPECT_EQ(got, "210C"); // 43210 keeps its low three digits
    else
      EXPECT_EQ(valueOf(got, c.targetDigits), c.expected) << got;
  }
  std::string z(5, '?');
  // 't' is 4 with a minus. After the shift the last digit is a new 0, so the sign has to move
  // there and the 4 becomes a plain digit.
  _qtrcBCD_SHFD_ZndTO_Left("12t", z.data(), 5, 3, 2); // -124 * 100
  EXPECT_EQ(z, "1240p");
}

TEST(Packed, ComparisonsAreAlgebraicAcrossDigitCounts) {
  struct Case {
    int64_t a;
    int digitsA;
    int64_t b;
    int digitsB;
  };
  // The operands mostly differ in length, so a comparison byte by byte from the left would go
  // wrong. 100 in 3 digits must still be greater than 99 in 18.
  const Case cases[] = {{5, 18, 5, 3},   {5, 30, 5, 1},    {-5, 19, 5, 18},  {0, 18, 0, 5},
                        {-1, 4, -2, 17}, {100, 3, 99, 18}, {-100, 30, 99, 2}};
  for (const Case &c : cases) {
    std::array<unsigned char, 16> a{};
    std::array<unsigned char, 16> b{};
    _qtrcBCD_CONV_Int8_To_Pckd(c.a, a.data(), c.digitsA);
    _qtrcBCD_CONV_Int8_To_Pckd(c.b, b.data(), c.digitsB);
    SCOPED_TRACE(std::to_string(c.a) + " vs " + std::to_string(c.b));
    // The digit counts are passed in the opposite order to the operands: the second operand's
    // count comes first.
    EXPECT_EQ(_qtrcBCD_EQU_Pckd(a.data(), b.data(), c.digitsB, c.digitsA), c.a == c.b);
    EXPECT_EQ(_qtrcBCD_NEQ_Pckd(a.data(), b.data(), c.digitsB, c.digitsA), c.a != c.b);
    EXPECT_EQ(_qtrcBCD_GEQ_Pckd(a.data(), b.data(), c.digitsB, c.digitsA), c.a >= c.b);
    EXPECT_EQ(_qtrcBCD_LEQ_Pckd(a.data(), b.data(), c.digitsB, c.digitsA), c.a <= c.b);
  }
  // A negative zero equals zero.
  const unsigned char minusZero[2] = {0x00, 0x0D};
  const unsigned char plusZero[2] = {0x00, 0x0C};
  EXPECT_EQ(_qtrcBCD_EQU_Pckd(minusZero, plusZero, 3, 3), 1);
}

TEST(Packed, ZonedWithLeadingSeparateSign) {
  std::array<unsigned char, 16> p{};
  _qtrcBCD_CONV_Int8_To_Pckd(-42, p.data(), 18);
  // 19 characters are written, the sign and 18 digits. The last byte is not part of the field,
  // hence the explicit length 19 in the checks.
  char ls[20] = {};
  const void *r = _qtrcBCD_CONV_Pckd_To_ZndLS(p.data(), ls, 18, 18);
  EXPECT_EQ(r, static_cast<void *>(ls));
  EXPECT_EQ(std::string(ls, 19), "-000000000000000042");
  _qtrcBCD_CONV_Int8_To_Pckd(999999999999999999, p.data(), 18);
  _qtrcBCD_CONV_Pckd_To_ZndLS(p.data(), ls, 18, 18);
  // Plus is written out as '+', unlike the blank that the floating-point display uses.
  EXPECT_EQ(std::string(ls, 19), "+999999999999999999");
}

} // namespace
