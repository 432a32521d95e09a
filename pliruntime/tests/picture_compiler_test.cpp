// The picture compiler: descriptors byte for byte, each rejection with its
// detail, the pre-pass (currency strings, repetition factors, folding) and
// the entries for EBCDIC text, EBCDIC data and a replacement currency.
#include "pli_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace plitest;

namespace {

// The subcodes of the conditions raised, in order. The vector is global because watch has no
// access to the fixture; compile and compileWith empty it first, so it describes only the latest
// compilation.
std::vector<int> g_details;

// Called through the fixture's SignalWatch for conditions signalled during a test. It checks the
// code and group here once, so the tests need to compare only the details.
void watch(const void *) {
  PLI_CONDITION_RECORD *r = ORXPERNG();
  EXPECT_EQ(r->code, PLI_ERROR);
  EXPECT_EQ(r->group, 197);
  g_details.push_back(r->subcode);
}

class PictureCompiler : public ::testing::Test {
protected:
  void SetUp() override { g_details.clear(); }
  SignalWatch signals{watch};
};

using Entry = void (*)(const char *, int32_t, void *, int32_t);

// Compiles text; the descriptor (filled with 0xEE where unwritten) and details raised.
Bytes compile(const std::string &text, int max_precision = 15, Entry entry = ORXPBPIC) {
  g_details.clear();
  // The fill 0xEE marks what the compiler did not write. Byte 0 still holding 0xEE means that no
  // descriptor was produced.
  Bytes desc(1100, 0xEE);
  entry(text.data(), static_cast<int32_t>(text.size()), desc.data(), max_precision);
  return desc;
}

// Bytes 0-7 (byte 3 as the scale) and the codes, as text.
std::string describe(const Bytes &d) {
  if (d[0] == 0xEE)
    return "unwritten";
  std::string s;
  // The scale is stored plus 128 so that negative scales fit in an unsigned byte: 130 prints as 2
  // and 126 as -2. Byte 4 is the number of code bytes, which start at byte 8.
  for (int k = 0; k < 8; ++k)
    s += std::to_string(k == 3 ? d[3] - 128 : d[k]) + (k == 7 ? ":" : ",");
  for (int k = 0; k < d[4]; ++k) {
    // Four characters are exactly enough for a blank, two hex digits and the terminating zero.
    char b[4];
    std::snprintf(b, sizeof b, " %02X", d[8 + k]);
    s += b;
  }
  return s;
}

std::string expected(int kind, int b1, int p, int scale, int count, int length, int f6, int f7,
                     const std::string &codes) {
  std::string s = std::to_string(kind) + "," + std::to_string(b1) + "," + std::to_string(p) + "," +
                  std::to_string(scale) + "," + std::to_string(count) + "," +
                  std::to_string(length) + "," + std::to_string(f6) + "," + std::to_string(f7) +
                  ":";
  // The codes are given as two hex digits and a separator, so every third character starts a new
  // one. A trailing blank, as in the repeated "00 " pieces, does no harm.
  for (size_t k = 0; k < codes.size(); k += 3)
    s += " " + codes.substr(k, 2);
  return s;
}

// The code count and the edited length differ. 999V99 has six codes but five characters, because V
// takes no room; 999CR has four codes but five characters, because CR is one code. <DM>ZZ9 has
// eight codes: 94, the length 02, two letters, 90 and three digits, but edits to five characters.
// In a drifting string the first symbol is no digit, so $$$9 has precision 3. F(2) gives scale -2.
TEST_F(PictureCompiler, NumericDescriptors) {
  std::string eighteen;
  for (int k = 0; k < 18; ++k)
    eighteen += "00 ";
  struct Case {
    const char *picture;
    std::string want;
  } cases[] = {
      {"999V99", expected(5, 4, 5, 2, 6, 5, 0, 0, "00 00 00 84 00 00")},
      {"ZZ,ZZ9.99", expected(5, 4, 7, 0, 9, 9, 0, 0, "08 08 7C 08 08 00 74 00 00")},
      {"**,**9.99", expected(5, 4, 7, 0, 9, 9, 2, 0, "0C 0C 7C 0C 0C 00 74 00 00")},
      {"$$,$$9.99", expected(5, 4, 6, 0, 9, 9, 8, 0, "58 58 7C 58 54 00 74 00 00")},
      {"+++9", expected(5, 4, 3, 0, 4, 4, 0x20, 0, "40 40 3C 00")},
      {"S999", expected(5, 4, 3, 0, 4, 4, 0, 0, "38 00 00 00")},
      {"999-", expected(5, 4, 3, 0, 4, 4, 0, 0, "00 00 00 50")},
      {"999CR", expected(5, 4, 3, 0, 4, 5, 0, 0, "00 00 00 24")},
      {"ZZZ", expected(5, 4, 3, 0, 3, 3, 4, 0, "08 08 08")},
      {"ZZZVZZ", expected(5, 4, 5, 2, 6, 5, 4, 0, "08 08 08 84 00 00")},
      {"***V**", expected(5, 4, 5, 2, 6, 5, 6, 0, "0C 0C 0C 84 00 00")},
      {"YZ9", expected(5, 4, 3, 0, 3, 3, 0, 0, "04 00 00")},
      {"ZZ.V99", expected(5, 4, 4, 2, 6, 5, 0, 0, "08 08 6C 84 00 00")},
      {"B99/99", expected(5, 4, 4, 0, 6, 6, 0, 0, "2C 00 00 68 00 00")},
      {"<DM>ZZ9", expected(5, 4, 3, 0, 8, 5, 0, 0, "94 02 44 4D 90 08 08 00")},
      {"<<<>>99", expected(5, 4, 3, 0, 7, 4, 8, 0, "94 01 3C 8C 88 00 00")},
      {"99F(2)", expected(5, 4, 2, -2, 2, 2, 0, 0, "00 00")},
      {"$$$$", expected(5, 4, 3, 0, 4, 4, 0x0C, 0, "58 58 58 54")},
      {"S9V99ES99", expected(7, 4, 3, 2, 10, 8, 0, 0, "38 00 84 00 00 10 02 38 00 00")},
      {"S9V99K-99", expected(7, 4, 3, 2, 10, 7, 0, 0, "38 00 84 00 00 14 02 50 00 00")},
      {"--9V99E+99", expected(7, 4, 4, 2, 11, 9, 0x10, 0, "4C 48 00 84 00 00 10 02 44 00 00")},
      {"(18)9ESZ9", expected(7, 6, 18, 0, 23, 22, 0, 0, eighteen + "10 02 38 08 00")},
      {"$$$9", expected(5, 4, 3, 0, 4, 4, 8, 0, "58 58 54 00")},
      {"$$,$$9", expected(5, 4, 4, 0, 6, 6, 8, 0, "58 58 7C 58 54 00")},
      {"$$$CR", expected(5, 4, 2, 0, 4, 5, 0x0C, 0, "58 58 58 24")},
      {"999f(-3)", expected(5, 4, 3, 3, 3, 3, 0, 0, "00 00 00")},
  };
  for (const Case &c : cases) {
    Bytes d = compile(c.picture);
    EXPECT_EQ(describe(d), c.want) << c.picture;
    EXPECT_TRUE(g_details.empty()) << c.picture;
    // The byte behind the last code must keep its fill. It is where a replacement currency
    // character would be stored, and these pictures have none.
    EXPECT_EQ(d[8 + d[4]], 0xEE) << c.picture << ": nothing written after the codes";
  }
}

TEST_F(PictureCompiler, Rejections) {
  struct Case {
    const char *picture;
    int detail;
    // True for details 1, 11 and 12 in this table, after which a descriptor is still written. For
    // the other details byte 0 keeps its fill.
    bool written; // compilation goes on after this detail
  } cases[] = {
      {"9Z", 2, false},       {"Z*", 2, false},         {"$$ZZ9", 2, false},
      {"ZVZ9", 2, false},     {"9V9V9", 2, false},      {"+99CR", 2, false},
      {"S9S", 2, false},      {"T+", 2, false},         {"CR99", 2, false},
      {"TT9", 6, false},      {"V", 7, false},          {"$", 7, false},
      {"ES99", 7, false},     {"S(19)9ES99", 9, false}, {"S9ES99999", 11, true},
      {"S9E", 12, true},      {"S9ESV9", 13, false},    {"99E99CR", 14, false},
      {"99F(200)", 1, true},  {"99F(999999)", 1, true}, {"99F(2", 3, false},
      {"99F(2)9", 2, false},  {"99F2", 3, false},       {"9(3)", 2, false},
      {"(0)9", 10, false},    {"99  ", 2, false},       {"9=9", 2, false},
      {"ABC", 4, false},      {"A9<$>", 2, false},      {"<DM><DM>99", 16, false},
      {">99", 16, false},     {"zz<DM>9", 2, false},    {"", 10, false},
      {"9(  3 4)", 2, false}, {"9(3 )", 2, false},      {"99C", 2, false},
  };
  for (const Case &c : cases) {
    Bytes d = compile(c.picture);
    // This has to stop the test, since front() on an empty vector is undefined. Only the first
    // detail is compared, because a picture that goes on compiling may raise more.
    ASSERT_FALSE(g_details.empty()) << c.picture;
    EXPECT_EQ(g_details.front(), c.detail) << c.picture;
    EXPECT_EQ(d[0] != 0xEE, c.written) << c.picture;
  }
  // The scaling factor 200 is limited to 127, so the scale is -127 and the stored byte is 1.
  Bytes big = compile("99F(200)");
  EXPECT_EQ(big[3], 128 - 127);
  Bytes small = compile("99F(-200)");
  EXPECT_EQ(small[3], 0); // 0 - (-128) + 128 in one byte
  // With the limit 5, six fixed digits raise detail 8 and nothing is written. The floating picture
  // after it has six digits as well but compiles, so this limit does not apply to it.
  EXPECT_EQ(compile("999999", 5).at(0), 0xEE);
  EXPECT_EQ(g_details, std::vector<int>{8});
  EXPECT_EQ(compile("S(6)9ES99", 5).at(0), 7);
  EXPECT_TRUE(g_details.empty());
}

// A repetition factor acts on the character after it: (2)Z9 is ZZ9 and Z(2)9 is Z99. Blanks around
// the number, leading zeros in it and blanks before the picture do not matter, and lower case is
// folded.
TEST_F(PictureCompiler, PrePass) {
  // Equal descriptors.
  struct Same {
    const char *a;
    const char *b;
  } same[] = {{"(3)9", "999"},        {"( 3 )9", "999"}, {"  99", "99"},
              {"99f(2)", "99F(2)"},   {"zz9", "ZZ9"},    {"<DM>zz9", "<DM>ZZ9"},
              {"999<DM>", "999<DM>"}, {"(003)9", "999"}, {"(2)Z9", "ZZ9"},
              {"Z(2)9", "Z99"}};
  for (const Same &s : same) {
    Bytes a = compile(s.a);
    EXPECT_TRUE(g_details.empty()) << s.a;
    EXPECT_EQ(describe(a), describe(compile(s.b))) << s.a;
  }
  EXPECT_EQ(describe(compile("999<DM>")),
            expected(5, 4, 3, 0, 8, 5, 0, 0, "94 02 44 4D 00 00 00 90"));
  // 601 and 511 characters.
  compile("A(300)X(300)X");
  EXPECT_EQ(g_details, std::vector<int>{15});
  // The A counts once and each factor repeats the X after it, so this is 1 + 255 + 255 = 511
  // characters.
  Bytes wide = compile("A(255)X(255)X");
  EXPECT_TRUE(g_details.empty());
  EXPECT_EQ(ORXPBPSZ(wide.data()), 511);
  EXPECT_EQ(wide[6], 0);
  // Codes of a character picture start at byte 6, one byte for each character, so this is
  // character 255 counted from zero, an X with code 8. Byte 6 is the A with code 0.
  EXPECT_EQ(wide[261], 8);
  compile(std::string(513, '9'));
  EXPECT_EQ(g_details.front(), 15);
  // Currency strings of 30 and 31 characters.
  std::string thirty(30, 'Q');
  Bytes c30 = compile("<" + thirty + ">9");
  EXPECT_TRUE(g_details.empty());
  // Byte 9 is the length of the currency string, after the code 94 in byte 8. The edited size is
  // those 30 characters plus one digit.
  EXPECT_EQ(c30[9], 30);
  EXPECT_EQ(ORXPBPSZ(c30.data()), 31);
  compile("<" + thirty + "Q>9");
  EXPECT_EQ(g_details, std::vector<int>{16});
  // "<>" opens a string that begins with ">"; "<<" inside stands for "<".
  EXPECT_EQ(describe(compile("<>A>9")), expected(5, 4, 1, 0, 6, 3, 0, 0, "94 02 3E 41 90 00"));
  compile("<A<B>9");
  EXPECT_EQ(g_details, std::vector<int>{16});
  // Character pictures.
  Bytes ch = compile("9A9");
  // The codes for 9A9 are 04, 00 and 04 in bytes 6 to 8; the two earlier bytes with 03 hold the
  // length.
  EXPECT_EQ(hex(ch.data(), 9), "0C 00 03 00 03 00 04 00 04");
  EXPECT_EQ(ORXPBPSZ(compile("A9X").data()), 3);
  EXPECT_EQ(ORXPBPSZ(compile("999CR").data()), 5);
}

// ORXPBPEC reads EBCDIC picture text and ORXPBPHC reads ASCII text, yet both must give the same
// descriptor. It differs from the ASCII one only in flag 0x20 of byte 1 and in the characters of a
// currency string.
TEST_F(PictureCompiler, EbcdicEntries) {
  const char *pictures[] = {"<DM>ZZ9", "$$,$$9.99", "9A9", "s9v99es99", "999V99CR", "<<<>>99"};
  for (const char *p : pictures) {
    std::string text = p;
    Bytes ascii = compile(text);
    ASSERT_TRUE(g_details.empty()) << p;
    std::string ebcdic(text.size(), '\0');
    pliAsciiToEbcdic(ebcdic.data(), text.data(), static_cast<int32_t>(text.size()));
    Bytes e = compile(ebcdic, 15, ORXPBPEC);
    Bytes h = compile(text, 15, ORXPBPHC);
    EXPECT_TRUE(g_details.empty()) << p;
    Bytes want = ascii;
    want[1] |= 0x20;
    // Only a numeric picture that starts with the currency code 94 has literal characters to
    // translate: byte 9 gives their number and they start at byte 10. Type 12, the character
    // picture, has another layout, so its bytes must not be read this way.
    if (want[0] != 12 && want[8] == 0x94)
      pliAsciiToEbcdic(want.data() + 10, ascii.data() + 10, want[9]);
    EXPECT_EQ(hex(e), hex(want)) << p;
    EXPECT_EQ(hex(h), hex(want)) << p;
  }
  Bytes dm = compile("<DM>9", 15, ORXPBPHC);
  EXPECT_EQ(dm[10], 0xC4);
  EXPECT_EQ(dm[11], 0xD4);
}

using CurrencyEntry = void (*)(const char *, int32_t, void *, int32_t, char);

Bytes compileWith(const std::string &text, char c, CurrencyEntry entry = ORXPBPID) {
  g_details.clear();
  Bytes desc(600, 0xEE);
  entry(text.data(), static_cast<int32_t>(text.size()), desc.data(), 15, c);
  return desc;
}

// A replaced currency symbol has its own codes: 59 and 55 for a drifting string where $ gives 58
// and 54. The character itself is stored directly behind the codes, so with three codes it is at
// byte 8 + 3 = 11. Once # is the symbol, $ is rejected with detail 2.
TEST_F(PictureCompiler, ReplacementCurrency) {
  Bytes one = compileWith("#99", '#');
  EXPECT_TRUE(g_details.empty());
  EXPECT_EQ(describe(one), expected(5, 4, 2, 0, 3, 3, 0, 0, "5D 00 00"));
  EXPECT_EQ(one[11], '#');
  Bytes two = compileWith("##9", '#');
  EXPECT_EQ(describe(two), expected(5, 4, 2, 0, 3, 3, 8, 0, "59 55 00"));
  compileWith("$99", '#');
  EXPECT_EQ(g_details, std::vector<int>{2});
  for (const char *plain : {"99", "<DM>99"}) {
    Bytes a = compileWith(plain, '#');
    EXPECT_TRUE(g_details.empty());
    Bytes b = compile(plain);
    // Eight header bytes, the codes and one byte more. The extra byte shows that no currency
    // character is stored when the picture does not use one.
    size_t used = 9u + b[4];
    EXPECT_EQ(hex(a.data(), used), hex(b.data(), used)) << plain;
  }
  // EBCDIC data: the character stored in EBCDIC, the same codes.
  Bytes h = compileWith("#99", '#', ORXPBPHD);
  char e_hash = 0;
  pliAsciiToEbcdic(&e_hash, "#", 1);
  EXPECT_EQ(h[1], 0x24);
  EXPECT_EQ(h[8], 0x5D);
  EXPECT_EQ(h[11], static_cast<uint8_t>(e_hash));
  std::string etext(3, '\0');
  pliAsciiToEbcdic(etext.data(), "##9", 3);
  // This entry takes both the text and the currency character in EBCDIC, so e_hash is passed
  // instead of '#'. Flag 0x24 is the usual 0x04 together with 0x20.
  Bytes e = compileWith(etext, e_hash, ORXPBPED);
  EXPECT_TRUE(g_details.empty());
  EXPECT_EQ(describe(e), expected(5, 0x24, 2, 0, 3, 3, 8, 0, "59 55 00"));
  EXPECT_EQ(e[11], static_cast<uint8_t>(e_hash));
}

// The codes that the editing test checks against GnuCOBOL, now compiled from
// their PL/I text (the field flags also mark floating signs and currency), and a compiled picture
// used to edit a value.
TEST_F(PictureCompiler, CompiledPicturesEdit) {
  struct Case {
    const char *picture;
    int p, q, length;
    std::vector<uint8_t> codes;
    uint8_t field_flags;
  } cases[] = {
      {"ZZZ9V.99", 6, 2, 7, {8, 8, 8, 0, 0x84, 0x74, 0, 0}, 0},
      {"ZZ,ZZ9", 5, 0, 6, {8, 8, 0x7C, 8, 8, 0}, 0},
      {"***9V.99", 6, 2, 7, {0x0C, 0x0C, 0x0C, 0, 0x84, 0x74, 0, 0}, 0x02},
      {"$$$,$$9V.99CR",
       7,
       2,
       12,
       {0x58, 0x58, 0x58, 0x7C, 0x58, 0x54, 0, 0x84, 0x74, 0, 0, 0x24},
       0x08},
      {"++++9", 4, 0, 5, {0x40, 0x40, 0x40, 0x3C, 0}, 0x20},
      {"----9V.9", 5, 1, 7, {0x4C, 0x4C, 0x4C, 0x48, 0, 0x84, 0x74, 0}, 0x10},
      {"99B99/99", 6, 0, 8, {0, 0, 0x2C, 0, 0, 0x68, 0, 0}, 0},
      {"ZZZ9DB", 4, 0, 6, {8, 8, 8, 0, 0x28}, 0},
      {"Z,ZZ9V.99-", 6, 2, 9, {8, 0x7C, 8, 8, 0, 0x84, 0x74, 0, 0, 0x50}, 0},
  };
  for (const Case &c : cases) {
    Bytes d = compile(c.picture);
    ASSERT_TRUE(g_details.empty()) << c.picture;
    // The vector starts as zeros, so byte 7, the exponent flags, is expected to be zero without
    // being set. The comparison below covers only this size, since the compiled buffer is much
    // longer.
    Bytes want(8 + c.codes.size());
    want[0] = 5;
    want[1] = 4;
    want[2] = static_cast<uint8_t>(c.p);
    want[3] = static_cast<uint8_t>(c.q + 128);
    want[4] = static_cast<uint8_t>(c.codes.size());
    want[5] = static_cast<uint8_t>(c.length);
    want[6] = c.field_flags;
    std::copy(c.codes.begin(), c.codes.end(), want.begin() + 8);
    EXPECT_EQ(hex(d.data(), want.size()), hex(want)) << c.picture;
  }
  Bytes pic = compile("$$$,$$9V.99CR");
  Bytes value = pack("-1234.56", 15, 2);
  PLI_DESCRIPTOR dec = fixedDec(15, 2);
  // The output has no terminator, so the string must have the edited size beforehand, here 12. The
  // value has five integer digits, 01234; the leading zero is suppressed and the $ drifts into the
  // second position.
  std::string out(static_cast<size_t>(ORXPBPSZ(pic.data())), '#');
  ORXPCODP(value.data(), &dec, out.data(), reinterpret_cast<const PLI_DESCRIPTOR *>(pic.data()));
  EXPECT_EQ(out, " $1,234.56CR");
}

} // namespace
