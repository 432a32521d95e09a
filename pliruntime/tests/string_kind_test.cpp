// Conversions among BIT, CHARACTER and GRAPHIC, GRAPHIC to and from arithmetic,
// and BIT to and from arithmetic.
#include "pli_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

using namespace plitest;

namespace {

const PLI_KIND_RECORD kChar{8, 0, 0, 0, 0};
const PLI_KIND_RECORD kBit{9, 0, 0, 0, 0};
const PLI_KIND_RECORD kGraphic{13, 0, 0, 0, 0};

// Keeps the length, so the same descriptors serve the ASCII and the EBCDIC run of a case.
std::string ebcdic(const std::string &a) {
  std::string e(a.size(), '\0');
  pliAsciiToEbcdic(e.data(), a.data(), static_cast<int32_t>(a.size()));
  return e;
}

// Bit 0 is the top bit of b[0]; reading past the target's length shows whether the neighbouring
// bits survived.
std::string bits_of(const uint8_t *b, int n, int offset = 0) {
  std::string s;
  for (int i = 0; i < n; ++i)
    s += ((b[(offset + i) / 8] >> (7 - (offset + i) % 8)) & 1) ? '1' : '0';
  return s;
}

// What a conversion raised; the defaults mean that no condition occurred.
struct Caught {
  int oncode = 0;
  // Index of the offending byte in the source, or -1 when none was recorded.
  int bad = -1;
};

// Runs body in a frame whose CONVERSION handler records the ONCODE and the place of the bad
// character. source must be the very buffer that body converts, because the place is found by
// subtracting pointers.
Caught converting(const char *source, const std::function<void()> &body) {
  Caught c;
  PliTestFrame frame;
  frame.on(PLI_CONVERSION, [&] {
    c.oncode = ORXPEOCD();
    void *address;
    PLI_DESCRIPTOR *d;
    uint8_t index = 2;
    ORXPEOST(&index, &address, &d);
    // Codes from 660 up, which the GRAPHIC cases here raise, leave bad at -1; those tests look at
    // the code alone.
    if (address != nullptr && c.oncode < 660)
      c.bad = static_cast<int>(static_cast<const char *>(address) - source);
    // Ends the handler by a jump instead of a return, so the conversion is abandoned and control
    // comes back to the caller of converting.
    frame.goTo(1);
  });
  frame.run(body);
  return c;
}

TEST(StringKinds, CharacterAndBit) {
  for (bool e : {false, true}) {
    auto cb = e ? ORXPHCBA : ORXPCCBA;
    std::string src = e ? ebcdic("1011") : "1011";
    PLI_DESCRIPTOR sd = stringDesc(PLI_FORM_CHAR, 4), td = stringDesc(PLI_FORM_BIT, 6);
    uint8_t out[2] = {0xFF, 0xFF};
    // Four characters go into BIT(6): 1011 is filled up with two zeros, and the last two bits of
    // the byte keep their ones.
    cb(src.data(), &kChar, &sd, out, &kBit, &td);
    EXPECT_EQ(bits_of(out, 8), "10110011");
    std::string bad = e ? ebcdic("10x1") : "10x1";
    Caught c = converting(bad.data(), [&] { cb(bad.data(), &kChar, &sd, out, &kBit, &td); });
    EXPECT_EQ(c.oncode, 615);
    EXPECT_EQ(c.bad, 2);
    std::string abc = e ? ebcdic("abc") : "abc";
    PLI_DESCRIPTOR s3 = stringDesc(PLI_FORM_CHAR, 3), t2 = stringDesc(PLI_FORM_BIT, 2);
    // The target takes two bits, but the very first character is already invalid, so the place is
    // 0.
    c = converting(abc.data(), [&] { cb(abc.data(), &kChar, &s3, out, &kBit, &t2); });
    EXPECT_EQ(c.bad, 0);
    std::string ok = e ? ebcdic("11x") : "11x";
    // Cleared so that the ones checked below must come from this call.
    out[0] = 0;
    // The x is the third character and the target ends after two, so it is not examined and
    // nothing is raised.
    c = converting(ok.data(), [&] { cb(ok.data(), &kChar, &s3, out, &kBit, &t2); });
    EXPECT_EQ(c.oncode, 0);
    EXPECT_EQ(bits_of(out, 2), "11");

    // BIT to CHARACTER from a bit offset, padded, and into VARYING.
    uint8_t bits[2] = {0x5A, 0xC0};
    PLI_DESCRIPTOR bd = stringDesc(PLI_FORM_BIT, 7);
    // From bit 3 the bytes 01011010 11000000 give 11010 and then 11, seven bits across a byte
    // boundary.
    bd.str.bit_offset = 3;
    // One byte longer than the target, so the '#' shows a write past CHARACTER(8).
    std::string text(9, '#');
    PLI_DESCRIPTOR cd = stringDesc(PLI_FORM_CHAR, 8);
    (e ? ORXPHBCA : ORXPCBCA)(bits, &kBit, &bd, text.data(), &kChar, &cd);
    EXPECT_EQ(text, e ? ebcdic("1101011 ") + "#" : "1101011 #");
    uint8_t v[12] = {};
    PLI_DESCRIPTOR vd = stringDesc(PLI_FORM_CHAR_VARYING, 5);
    (e ? ORXPHBCA : ORXPCBCA)(bits, &kBit, &bd, v, &kChar, &vd);
    // Seven bits are cut to the maximum length 5; v[0] is the low byte of the length prefix.
    EXPECT_EQ(v[0], 5);
  }
}

TEST(StringKinds, CharacterAndGraphic) {
  // The target is one character longer than the source, so padding with the double-byte blank 81
  // 40 is tested as well.
  PLI_DESCRIPTOR sd = stringDesc(PLI_FORM_CHAR, 2), gd = stringDesc(PLI_FORM_GRAPHIC, 3);
  for (bool e : {false, true}) {
    std::string src = e ? ebcdic("A1") : "A1";
    Bytes g(8, 0xEE);
    (e ? ORXPHCGA : ORXPCCGA)(src.data(), &kChar, &sd, g.data(), &kGraphic, &gd);
    EXPECT_EQ(hex(g), "82 60 82 50 81 40 EE EE");
    // Back: 0x8260 is A.
    std::string back(4, '#');
    PLI_DESCRIPTOR cd = stringDesc(PLI_FORM_CHAR, 3);
    (e ? ORXPHGCA : ORXPCGCA)(g.data(), &kGraphic, &gd, back.data(), &kChar, &cd);
    EXPECT_EQ(back, (e ? ebcdic("A1 ") : std::string("A1 ")) + "#");
  }
  // A Shift-JIS pair in CHARACTER stays one double-byte character.
  const char pair[] = "\x82\xA0";
  Bytes g(4, 0xEE);
  // Two source bytes make one character, and the VARYING prefix counts characters: 01 00, not 02
  // 00.
  PLI_DESCRIPTOR gv = stringDesc(PLI_FORM_GRAPHIC_VARYING, 5);
  ORXPCCGA(pair, &kChar, &sd, g.data(), &kGraphic, &gv);
  EXPECT_EQ(hex(g), "01 00 82 A0");
  // No single-byte form: CONVERSION 663.
  const uint8_t kanji[] = {0x88, 0x9F};
  PLI_DESCRIPTOR one = stringDesc(PLI_FORM_GRAPHIC, 1), cd = stringDesc(PLI_FORM_CHAR, 1);
  char out[2];
  Caught c = converting(reinterpret_cast<const char *>(kanji),
                        [&] { ORXPCGCA(kanji, &kGraphic, &one, out, &kChar, &cd); });
  EXPECT_EQ(c.oncode, 663);
  // GRAPHIC(3) into CHARACTER(5) by bytes: 4 bytes and one blank.
  const uint8_t three[] = {1, 2, 3, 4, 5, 6};
  // Five bytes have no room for a third double-byte character, and half of one is not stored; the
  // fifth byte becomes a blank.
  PLI_DESCRIPTOR g3 = stringDesc(PLI_FORM_GRAPHIC, 3), c5 = stringDesc(PLI_FORM_CHAR, 5);
  Bytes five(6, 0xEE);
  ORXPCGCM(three, &kGraphic, &g3, five.data(), &kChar, &c5);
  EXPECT_EQ(hex(five), "01 02 03 04 20 EE");
}

// Takes its expected bytes from the iconv command, so it needs one that knows CP932; without it
// the test fails and is not skipped.
TEST(StringKinds, FullWidthFormsAgreeWithIconv) {
  std::string letters;
  for (char c = 'A'; c <= 'Z'; ++c)
    letters += c;
  for (char c = 'a'; c <= 'z'; ++c)
    letters += c;
  for (char c = '0'; c <= '9'; ++c)
    letters += c;
  std::string utf8;
  for (char c : letters) {
    // Full-width forms lie at a fixed distance from ASCII: 'A' is 0x41 and becomes U+FF21.
    unsigned cp = 0xFF00 + static_cast<unsigned>(c) - 0x20;
    // These code points take three bytes in UTF-8: U+FF21 is written as EF BC A1.
    utf8 += static_cast<char>(0xE0 | (cp >> 12));
    utf8 += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    utf8 += static_cast<char>(0x80 | (cp & 0x3F));
  }
  std::string path = (std::filesystem::temp_directory_path() / "pli_fullwidth_XXXXXX").string();
  // Replaces the XXXXXX in path with the name it created, so the command must be built after this
  // call.
  int fd = mkstemp(path.data());
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, utf8.data(), utf8.size()), static_cast<ssize_t>(utf8.size()));
  close(fd);
  std::string cmd = std::string("iconv -f UTF-8 -t CP932 ") + path;
  FILE *p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string expected;
  int ch;
  while ((ch = std::fgetc(p)) != EOF)
    expected += static_cast<char>(ch);
  // Called after reading to the end; a nonzero status means that iconv failed or could not be
  // started.
  EXPECT_EQ(pclose(p), 0);
  std::remove(path.c_str());
  // 62 letters and digits must give 124 bytes, because the target buffer and the final comparison
  // take their size from expected.
  ASSERT_EQ(expected.size(), 2 * letters.size());
  PLI_DESCRIPTOR sd = stringDesc(PLI_FORM_CHAR, static_cast<uint32_t>(letters.size()));
  PLI_DESCRIPTOR gd = stringDesc(PLI_FORM_GRAPHIC, static_cast<uint32_t>(letters.size()));
  std::string g(expected.size(), '\0');
  ORXPCCGA(letters.data(), &kChar, &sd, g.data(), &kGraphic, &gd);
  EXPECT_EQ(hex(g.data(), g.size()), hex(expected.data(), expected.size()));
}

TEST(StringKinds, GraphicToArithmeticBitAndPicture) {
  const uint8_t num[] = {0x82, 0x51, 0x82, 0x53, 0x81, 0x44, 0x82, 0x54}; // full-width 24.5
  PLI_DESCRIPTOR gd = stringDesc(PLI_FORM_GRAPHIC, 4);
  double d = 0;
  PLI_DESCRIPTOR ld = floatDesc(FloatFormat::Long);
  // The digits and the point are double-byte characters, so this variant and the next must read
  // the same number from the same bytes.
  ORXPCGAA(num, &kGraphic, &gd, &d, &ld);
  EXPECT_EQ(d, 24.5);
  ORXPHGAA(num, &kGraphic, &gd, &d, &ld);
  EXPECT_EQ(d, 24.5);
  // Arithmetic to GRAPHIC goes through the CHARACTER form.
  Bytes packed = pack("-7", 3, 0);
  PLI_DESCRIPTOR dd = fixedDec(3, 0), g6 = stringDesc(PLI_FORM_GRAPHIC, 6);
  Bytes g(12, 0);
  ORXPCAGA(packed.data(), &dd, g.data(), &kGraphic, &g6);
  // Four blanks, a minus sign and a 7 fill the six characters.
  EXPECT_EQ(hex(g), "81 40 81 40 81 40 81 40 81 7C 82 56"); // width p + 3
  // GRAPHIC '01' to BIT; a GRAPHIC 2 raises 679.
  const uint8_t bits[] = {0x82, 0x4F, 0x82, 0x50, 0x82, 0x51};
  PLI_DESCRIPTOR g2 = stringDesc(PLI_FORM_GRAPHIC, 2), b4 = stringDesc(PLI_FORM_BIT, 4);
  uint8_t out = 0xFF;
  // Two digits fill half of BIT(4) and zeros the rest: 0100, followed by the four untouched ones.
  ORXPCGBA(bits, &kGraphic, &g2, &out, &kBit, &b4);
  EXPECT_EQ(bits_of(&out, 8), "01001111");
  PLI_DESCRIPTOR g3 = stringDesc(PLI_FORM_GRAPHIC, 3);
  // The same bytes with length 3 bring in the 2, which BIT(4) still has room for, so it is
  // examined.
  Caught c = converting(reinterpret_cast<const char *>(bits),
                        [&] { ORXPCGBA(bits, &kGraphic, &g3, &out, &kBit, &b4); });
  EXPECT_EQ(c.oncode, 679);
  // GRAPHIC into a character PICTURE 'A9X': a misfit raises 682.
  uint8_t record[9] = {12, 0, 3, 0, 3, 0, 0, 4, 8};
  const uint8_t a1[] = {0x82, 0x60, 0x82, 0x50};
  std::string pic(4, '#');
  PLI_DESCRIPTOR ga = stringDesc(PLI_FORM_GRAPHIC, 2);
  // The two characters fit A and 9, the missing third position becomes a blank, and the '#' past
  // the picture stays.
  ORXPCGQA(a1, &kGraphic, &ga, pic.data(), reinterpret_cast<PLI_KIND_RECORD *>(record), nullptr);
  EXPECT_EQ(pic, "A1 #");
  // The same two characters in the other order put a digit in the A position.
  const uint8_t one_a[] = {0x82, 0x50, 0x82, 0x60};
  c = converting(reinterpret_cast<const char *>(one_a), [&] {
    ORXPCGQA(one_a, &kGraphic, &ga, pic.data(), reinterpret_cast<PLI_KIND_RECORD *>(record),
             nullptr);
  });
  EXPECT_EQ(c.oncode, 682);
  // BIT into a character PICTURE '99' through its CHARACTER form.
  uint8_t b = 0x80;
  uint8_t nines[8] = {12, 0, 2, 0, 2, 0, 4, 4};
  PLI_DESCRIPTOR b2 = stringDesc(PLI_FORM_BIT, 2), c2 = stringDesc(PLI_FORM_CHAR, 2);
  std::string two(2, '#');
  // The two bits become the characters 1 and 0, which both fit a 9.
  ORXPCBQA(&b, &kBit, &b2, two.data(), reinterpret_cast<PLI_KIND_RECORD *>(nines), &c2);
  EXPECT_EQ(two, "10");
}

TEST(BitArith, BitsToArithmetic) {
  for (bool e : {false, true}) {
    auto pbx = e ? ORXPHPBX : ORXPCPBX;
    auto pbd = e ? ORXPHPBD : ORXPCPBD;
    auto pbf = e ? ORXPHPBF : ORXPCPBF;
    // The first four bits are 1010, which is 10 as an unsigned number.
    uint8_t ten = 0xA0;
    PLI_DESCRIPTOR b4 = stringDesc(PLI_FORM_BIT, 4);
    int16_t x = 0;
    PLI_DESCRIPTOR fb = fixedBin(15);
    pbx(&ten, &kBit, &b4, &x, &fb);
    EXPECT_EQ(x, 10);
    Bytes wide(9, 0);
    wide[0] = 0x80; // '1'B and 63 zeros
    PLI_DESCRIPTOR b64 = stringDesc(PLI_FORM_BIT, 64);
    {
      // Lets the calls below come back after SIZE, so that the targets can be checked.
      ResumeAll resume;
      PLI_CONDITION_RECORD *r = ORXPERNG();
      r->code = 0;
      int64_t big = 77;
      PLI_DESCRIPTOR f63 = fixedBin(63);
      // The value is 2 to the 63rd, one more than FIXED BINARY(63) can hold; the target keeps its
      // 77.
      pbx(wide.data(), &kBit, &b64, &big, &f63);
      EXPECT_EQ(r->code, PLI_SIZE);
      EXPECT_EQ(big, 77);
      // Reset so that the next check cannot pass on the code left by the call above.
      r->code = 0;
      double f = 5;
      PLI_DESCRIPTOR ld = floatDesc(FloatFormat::Long);
      // A double could hold this value, yet the conversion goes by the 63-bit limit and leaves the
      // 5 in place.
      pbf(wide.data(), &kBit, &b64, &f, &ld);
      EXPECT_EQ(r->code, PLI_SIZE);
      EXPECT_EQ(f, 5);
    }
    // 70 bits whose first 7 are zero: the last 63 convert.
    Bytes seventy(9, 0xFF);
    // Seven zeros and then 63 ones make up the 70 bits; the last two bits of the ninth byte are
    // not part of the string.
    seventy[0] = 0x01;
    PLI_DESCRIPTOR b70 = stringDesc(PLI_FORM_BIT, 70);
    b70.str.bit_offset = 0;
    int64_t v = 0;
    PLI_DESCRIPTOR f63 = fixedBin(63);
    pbx(seventy.data(), &kBit, &b70, &v, &f63);
    EXPECT_EQ(v, INT64_MAX);
    // 40 bits into FIXED DECIMAL(15).
    Bytes forty = {0x12, 0x34, 0x56, 0x78, 0x9A};
    PLI_DESCRIPTOR b40 = stringDesc(PLI_FORM_BIT, 40);
    Bytes dec(8, 0xEE);
    PLI_DESCRIPTOR d15 = fixedDec(15);
    pbd(forty.data(), &kBit, &b40, dec.data(), &d15);
    EXPECT_EQ(hex(dec), "00 00 78 18 74 93 53 0C"); // 78187493530
    // An empty bit string converts to 0; the 9 stored beforehand shows that the target is really
    // written.
    PLI_DESCRIPTOR b0 = stringDesc(PLI_FORM_BIT, 0);
    double f = 9;
    PLI_DESCRIPTOR ld = floatDesc(FloatFormat::Long);
    pbf(forty.data(), &kBit, &b0, &f, &ld);
    EXPECT_EQ(f, 0);
    pbf(forty.data(), &kBit, &b40, &f, &ld);
    EXPECT_EQ(f, 78187493530.0);
  }
  uint8_t field[3] = {0x0F, 0xF0, 0x80};
  // Nine bits from bit 4 are 1111 1111 0, which is 0x1FE.
  EXPECT_EQ(ORXPCPB4(field, 9, 4), 0x1FEu);
  // Seventeen bits from bit 0 take both first bytes and one more bit: 0x0FF0 doubled plus 1.
  EXPECT_EQ(ORXPCPBQ(field, 17, 0), static_cast<long double>(0x1FE1));
  EXPECT_EQ(ORXPCPB4(field, 0, 3), 0u);
}

TEST(BitArith, ArithmeticToBits) {
  for (bool e : {false, true}) {
    auto rxb = e ? ORXPHRXB : ORXPCRXB;
    Bytes out(10, 0);
    // VARYING with room to spare, so the length prefix shows how many bits each source type
    // produces.
    PLI_DESCRIPTOR t = stringDesc(PLI_FORM_BIT_VARYING, 100);
    int16_t m5 = -5;
    PLI_DESCRIPTOR f15 = fixedBin(15);
    // The sign is dropped: 15 bits of the magnitude 5.
    rxb(&m5, &f15, out.data(), &kBit, &t);
    EXPECT_EQ(out[0], 15);
    EXPECT_EQ(bits_of(out.data() + 2, 15), "000000000000101");
    // The two fraction bits are cut off, leaving 15 - 2 = 13 bits with the value 5.
    int16_t s = 23; // FIXED BIN(15,2) 5.75
    PLI_DESCRIPTOR f152 = fixedBin(15, 2);
    rxb(&s, &f152, out.data(), &kBit, &t);
    EXPECT_EQ(out[0], 13);
    EXPECT_EQ(bits_of(out.data() + 2, 13), "0000000000101");
    int8_t tiny = 3;
    // Precision and scale are equal, so no integer bits remain and the result is empty.
    PLI_DESCRIPTOR f77 = fixedBin(7, 7);
    rxb(&tiny, &f77, out.data(), &kBit, &t);
    EXPECT_EQ(out[0], 0);
    // Five decimal digits need 17 bits, since 99999 lies between 65536 and 131072.
    Bytes p5 = pack("99999", 5, 0);
    PLI_DESCRIPTOR d5 = fixedDec(5);
    (e ? ORXPHEDB : ORXPCEDB)(p5.data(), &d5, out.data(), &kBit, &t);
    EXPECT_EQ(out[0], 17);
    EXPECT_EQ(bits_of(out.data() + 2, 17), "11000011010011111");
    Bytes p19 = pack("1", 19, 0);
    PLI_DESCRIPTOR d19 = fixedDec(19);
    (e ? ORXPHEDB : ORXPCEDB)(p19.data(), &d19, out.data(), &kBit, &t);
    // 19 digits would take 64 bits by the same reckoning; the length is capped at 63.
    EXPECT_EQ(out[0], 63);
    PLI_DESCRIPTOR fdec6{};
    fdec6.arith = {PLI_TYPE_FLOAT, PLI_FLAG_DECIMAL, 6, 0x80};
    // The fraction is cut and not rounded, so 3.99 gives 3; six digits give 20 bits.
    float f = 3.99f;
    (e ? ORXPHRFB : ORXPCRFB)(&f, &fdec6, out.data(), &kBit, &t);
    EXPECT_EQ(out[0], 20);
    EXPECT_EQ(bits_of(out.data() + 2, 20), "00000000000000000011");
    ResumeAll resume;
    PLI_CONDITION_RECORD *r = ORXPERNG();
    r->code = 0;
    // Above the largest 63-bit value, about 9.22e18, so SIZE is raised.
    double big = 1e19;
    PLI_DESCRIPTOR ld = floatDesc(FloatFormat::Long);
    // Filled with ones so that the zero checked below must have been stored: unlike the
    // conversions from BIT, this one clears its target on SIZE.
    out.assign(10, 0xFF);
    PLI_DESCRIPTOR b8 = stringDesc(PLI_FORM_BIT, 8);
    (e ? ORXPHRFB : ORXPCRFB)(&big, &ld, out.data(), &kBit, &b8);
    EXPECT_EQ(r->code, PLI_SIZE);
    EXPECT_EQ(out[0], 0);
  }
}

} // namespace
