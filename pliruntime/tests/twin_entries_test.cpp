// The EBCDIC twins of the scalar entries outside the matrices and of the
// picture entries, on seeded values: character and picture results are the
// EBCDIC form of the ASCII ones, other results are the same bytes.
#include "pli_test_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

using namespace plitest;

namespace {

TEST(TwinEntries, IntegerTextIsTheEbcdicFormOfTheAscii) {
  unsigned seed = testSeed(6612u);
  std::mt19937 rng(seed);
  for (int k = 0; k < 2000; ++k) {
    auto raw = static_cast<int32_t>(rng());
    int shift = static_cast<int>(rng() % 32);
    // The smallest integer and 0 are tested for certain. The other values are shifted right by 0
    // to 31 bits, so short and long numbers of both signs turn up; without the shift nearly all
    // would have nine or ten digits.
    int32_t v = k == 0 ? INT_MIN : k == 1 ? 0 : raw >> shift;
    char a[14], e[14], want[14];
    // Both buffers start with the same filler and all 14 bytes are compared, so a byte that one
    // entry writes and its twin leaves alone is noticed.
    std::memset(a, 0x11, sizeof a);
    std::memset(e, 0x11, sizeof e);
    char *af = ORXPCI2C(v, a);
    char *ef = ORXPHI2C(v, e);
    // The entries return a pointer into their own buffer, so the offsets are compared, not the
    // addresses.
    ASSERT_EQ(af - a, ef - e) << v << " seed " << seed;
    pliAsciiToEbcdic(want, a, 14);
    ASSERT_EQ(hex(e, 14), hex(want, 14)) << v << " seed " << seed;
  }
}

TEST(TwinEntries, PackedAndBitToIntegerGiveTheSameValues) {
  unsigned seed = testSeed(6613u);
  std::mt19937 rng(seed);
  for (int k = 0; k < 2000; ++k) {
    // One to nine digits keep the value within 32 bits: 999999999 is below 2147483647.
    int p = 1 + static_cast<int>(rng() % 9);
    std::string digits(p, '0');
    for (char &c : digits)
      c = static_cast<char>('0' + rng() % 10);
    Bytes packed = pack((rng() & 1 ? "-" : "") + digits, p);
    ASSERT_EQ(ORXPHDNQ(packed.data(), p), ORXPCDNQ(packed.data(), p)) << digits << " " << seed;
    ASSERT_EQ(ORXPHDN4(packed.data(), p), ORXPCDN4(packed.data(), p)) << digits << " " << seed;
    Bytes bits(6);
    for (uint8_t &b : bits)
      b = static_cast<uint8_t>(rng());
    // The length may be 0 and goes up to 32. With the largest offset, 7, the last bit used is the
    // 39th, well inside the 48 bits of the buffer.
    int n = static_cast<int>(rng() % 33), off = static_cast<int>(rng() % 8);
    ASSERT_EQ(ORXPHPB4(bits.data(), n, off), ORXPCPB4(bits.data(), n, off)) << n << " " << seed;
    ASSERT_EQ(ORXPHPBQ(bits.data(), n, off), ORXPCPBQ(bits.data(), n, off)) << n << " " << seed;
  }
}

// The length is passed explicitly, so the text needs no terminator and keeps its size. This is why
// one descriptor can serve a text and its EBCDIC form.
std::string toEbcdic(const std::string &a) {
  std::string e(a.size(), '\0');
  pliAsciiToEbcdic(e.data(), a.data(), static_cast<int32_t>(a.size()));
  return e;
}

// The integer part has between one and integer_digits digits, leading zeros included, while the
// fraction has exactly fraction_digits. The point is written even without a fraction, so "-42." is
// a possible result.
std::string decimalText(std::mt19937 &rng, int integer_digits, int fraction_digits) {
  std::string t = rng() & 1 ? "-" : "";
  for (int n = 1 + static_cast<int>(rng() % integer_digits); n > 0; --n)
    t += static_cast<char>('0' + rng() % 10);
  t += '.';
  for (int n = 0; n < fraction_digits; ++n)
    t += static_cast<char>('0' + rng() % 10);
  return t;
}

const PLI_KIND_RECORD kCharacter{8, 0, 0, 0, 0};

TEST(TwinEntries, CharacterToArithmeticGivesTheSameValues) {
  unsigned seed = testSeed(6615u);
  std::mt19937 rng(seed);
  const PLI_DESCRIPTOR bin = fixedBin(31), dec = fixedDec(15, 3),
                       flt = floatDesc(FloatFormat::Long);
  for (int k = 0; k < 2000; ++k) {
    // Blanks on both sides and an optional exponent from -2 to +2 vary the form of the number. The
    // largest, 999999.999E+2, is 99999999.9, which fits FIXED BINARY(31) as well as FIXED
    // DECIMAL(15,3), so no conversion overflows.
    std::string t = std::string(rng() % 3, ' ') + decimalText(rng, 6, static_cast<int>(rng() % 4));
    if (rng() % 3 == 0)
      t += "E" + std::string(rng() & 1 ? "-" : "+") + std::to_string(rng() % 3);
    t += std::string(rng() % 3, ' ');
    std::string e = toEbcdic(t);
    PLI_DESCRIPTOR sd = stringDesc(PLI_FORM_CHAR, static_cast<uint32_t>(t.size()));
    uint8_t a[16] = {}, b[16] = {};
    ORXPCCN(t.data(), &kCharacter, &sd, a, &bin);
    ORXPHCN(e.data(), &kCharacter, &sd, b, &bin);
    // Just the bytes of the target are compared: 4 for FIXED BINARY(31), and 8 each for the packed
    // 15 digits and the long float. The two buffers are reused from one conversion to the next.
    ASSERT_EQ(hex(b, 4), hex(a, 4)) << t << " seed " << seed;
    ORXPCCD(t.data(), &kCharacter, &sd, a, &dec);
    ORXPHCD(e.data(), &kCharacter, &sd, b, &dec);
    ASSERT_EQ(hex(b, 8), hex(a, 8)) << t << " seed " << seed;
    ORXPCTHF(t.data(), &kCharacter, &sd, a, &flt);
    ORXPHTHF(e.data(), &kCharacter, &sd, b, &flt);
    ASSERT_EQ(hex(b, 8), hex(a, 8)) << t << " seed " << seed;
  }
}

TEST(TwinEntries, ArithmeticToCharacterIsTheEbcdicFormOfTheAscii) {
  unsigned seed = testSeed(6616u);
  std::mt19937 rng(seed);
  const PLI_DESCRIPTOR bin = fixedBin(31), dec = fixedDec(9, 2), flt = floatDesc(FloatFormat::Long),
                       target = stringDesc(PLI_FORM_CHAR, 40);
  // Runs one pair on the same value and translates the ASCII result to get the expected EBCDIC
  // one. All 40 bytes are compared, so the padding has to be in the right character set too.
  auto twin = [&](auto ascii_entry, auto ebcdic_entry, const void *value, const PLI_DESCRIPTOR &d,
                  const std::string &what) {
    char a[40] = {}, e[40] = {}, want[40];
    ascii_entry(value, &d, a, &kCharacter, &target);
    ebcdic_entry(value, &d, e, &kCharacter, &target);
    pliAsciiToEbcdic(want, a, 40);
    ASSERT_EQ(hex(e, 40), hex(want, 40)) << what << " seed " << seed;
  };
  for (int k = 0; k < 2000; ++k) {
    auto v = static_cast<int32_t>(rng()) >> (rng() % 32);
    twin(ORXPCNC, ORXPHNC, &v, bin, std::to_string(v));
    std::string t = decimalText(rng, 7, 2);
    Bytes packed = pack(t, 9, 2);
    twin(ORXPCDC, ORXPHDC, packed.data(), dec, t);
    // A random 32-bit number centred on zero is scaled by a power of two from -100 to 99. This
    // gives both signs and a wide spread of exponents.
    double x =
        std::ldexp(static_cast<double>(rng()) - 2147483648.0, static_cast<int>(rng() % 200) - 100);
    twin(ORXPCFC, ORXPHFC, &x, flt, std::to_string(x));
  }
}

// Builds a picture descriptor from the picture text. For the EBCDIC side the picture text itself
// is translated first and goes through the EBCDIC entry. The buffer is returned by value and has
// to outlive any descriptor pointer taken from it with asDesc.
Bytes picture(const std::string &text, bool ebcdic) {
  Bytes d(1100, 0);
  if (ebcdic) {
    std::string e = toEbcdic(text);
    ORXPBPEC(e.data(), static_cast<int32_t>(e.size()), d.data(), 15);
  } else {
    ORXPBPIC(text.data(), static_cast<int32_t>(text.size()), d.data(), 15);
  }
  return d;
}

const PLI_DESCRIPTOR *asDesc(const Bytes &b) {
  return reinterpret_cast<const PLI_DESCRIPTOR *>(b.data());
}

// FIXED DECIMAL, FIXED BINARY and FLOAT values into pictures and back, and
// picture to picture, through both members of each pair.
TEST(TwinEntries, PicturesTwinAcrossCharacterSets) {
  unsigned seed = testSeed(6617u);
  std::mt19937 rng(seed);
  // The pictures cover drifting currency signs, zero suppression, asterisk fill and several ways
  // to show a sign. Each has room for at least three integer digits and two decimals, which the
  // values below need.
  const char *fixed[] = {"$$$,$$9V.99CR", "ZZZ9V.99", "S999V.99", "**,**9V.99DB",
                         "-999V.99",      "999V99T",  "+ZZ9V.99"};
  const PLI_DESCRIPTOR dec = fixedDec(5, 2), back_dec = fixedDec(9, 2), bin = fixedBin(31),
                       flt = floatDesc(FloatFormat::Long);
  Bytes float_a = picture("S9V.999ES99", false), float_e = picture("S9V.999ES99", true);
  for (int k = 0; k < 300; ++k) {
    std::string t = decimalText(rng, 3, 2);
    Bytes value = pack(t, 5, 2);
    // The range is -999 to 999, three integer digits like the decimal values, so it fits every
    // picture in the list.
    auto whole = static_cast<int32_t>(rng() % 1999) - 999;
    for (size_t p = 0; p < std::size(fixed); ++p) {
      Bytes pa = picture(fixed[p], false), pe = picture(fixed[p], true);
      size_t n = static_cast<size_t>(ORXPBPSZ(pa.data()));
      // The sizes must agree first, because n is the length of both output strings and of the
      // comparisons that follow.
      ASSERT_EQ(static_cast<size_t>(ORXPBPSZ(pe.data())), n) << fixed[p];
      std::string a(n, '\0'), e(n, '\0');
      ORXPCODP(value.data(), &dec, a.data(), asDesc(pa));
      ORXPHODP(value.data(), &dec, e.data(), asDesc(pe));
      ASSERT_EQ(hex(e.data(), n), hex(toEbcdic(a).data(), n))
          << t << " " << fixed[p] << " seed " << seed;
      uint8_t ra[16] = {}, re[16] = {};
      ORXPCMPD(a.data(), asDesc(pa), ra, &back_dec);
      ORXPHMPD(e.data(), asDesc(pe), re, &back_dec);
      ASSERT_EQ(hex(re, 5), hex(ra, 5)) << a << " seed " << seed;
      // Pictures that show both signs read the value back.
      if (std::string(fixed[p]).find_first_of("CSDT-") != std::string::npos) {
        ASSERT_EQ(hex(ra, 5), hex(pack(t, 9, 2))) << a << " " << fixed[p] << " seed " << seed;
      }
      ORXPCMPX(a.data(), asDesc(pa), ra, &bin);
      ORXPHMPX(e.data(), asDesc(pe), re, &bin);
      ASSERT_EQ(hex(re, 4), hex(ra, 4)) << a << " seed " << seed;
      ORXPCMPF(a.data(), asDesc(pa), ra, &flt);
      ORXPHMPF(e.data(), asDesc(pe), re, &flt);
      ASSERT_EQ(hex(re, 8), hex(ra, 8)) << a << " seed " << seed;
      std::string fa(static_cast<size_t>(ORXPBPSZ(float_a.data())), '\0'), fe = fa;
      // The fixed-point picture is the source and the floating-point picture the target, each in
      // the character set of its side.
      ORXPCMPP(a.data(), asDesc(pa), fa.data(), asDesc(float_a));
      ORXPHMPP(e.data(), asDesc(pe), fe.data(), asDesc(float_e));
      ASSERT_EQ(hex(fe.data(), fe.size()), hex(toEbcdic(fa).data(), fa.size()))
          << a << " seed " << seed;
      // This overwrites a and e, so it has to follow the conversions that read the decimal value
      // back from them.
      ORXPCHXP(&whole, &bin, a.data(), asDesc(pa));
      ORXPHHXP(&whole, &bin, e.data(), asDesc(pe));
      ASSERT_EQ(hex(e.data(), n), hex(toEbcdic(a).data(), n))
          << whole << " " << fixed[p] << " seed " << seed;
    }
    // The factor is at most 1000000 and the power of two runs from -40 to 19. The magnitude
    // therefore stays below about 5.3E+11, and the smallest nonzero one is near 9E-13, so the two
    // exponent digits of the picture are enough.
    double x = std::ldexp(static_cast<double>(rng() % 2000000) - 1000000.0,
                          static_cast<int>(rng() % 60) - 40);
    std::string fa(static_cast<size_t>(ORXPBPSZ(float_a.data())), '\0'), fe = fa;
    ORXPCHFP(&x, &flt, fa.data(), asDesc(float_a));
    ORXPHHFP(&x, &flt, fe.data(), asDesc(float_e));
    ASSERT_EQ(hex(fe.data(), fe.size()), hex(toEbcdic(fa).data(), fa.size()))
        << x << " seed " << seed;
  }
}

const PLI_KIND_RECORD kBitKind{9, 0, 0, 0, 0};
const PLI_KIND_RECORD kGraphicKind{13, 0, 0, 0, 0};

// Among BIT, CHARACTER and GRAPHIC: character results are the EBCDIC form of
// the ASCII ones, bit and graphic results the same bytes; GCM copies the
// graphic bytes as they are and pads with the blank of its side.
TEST(TwinEntries, BitCharacterAndGraphicStrings) {
  unsigned seed = testSeed(6618u);
  std::mt19937 rng(seed);
  const std::string alphabet = "ABCXYZabcxyz0123456789 ";
  const PLI_DESCRIPTOR char_target = stringDesc(PLI_FORM_CHAR, 48),
                       bit_target = stringDesc(PLI_FORM_BIT, 48),
                       graphic_target = stringDesc(PLI_FORM_GRAPHIC, 24);
  for (int k = 0; k < 2000; ++k) {
    auto bits = static_cast<uint32_t>(1 + rng() % 24); // within the GRAPHIC(24) target
    Bytes source(8);
    for (uint8_t &b : source)
      b = static_cast<uint8_t>(rng());
    PLI_DESCRIPTOR bd = stringDesc(PLI_FORM_BIT, bits);
    // The string may start at any bit of the first byte. With 24 bits and an offset of 7 it ends
    // within the fourth of the eight source bytes.
    bd.str.bit_offset = static_cast<uint8_t>(rng() % 8);
    uint8_t a[48], e[48], want[48];
    // Both outputs are cleared before each pair because whole buffers are compared. Otherwise
    // bytes left from the previous conversion could hide or fake a difference.
    auto clear = [&] {
      std::memset(a, 0, sizeof a);
      std::memset(e, 0, sizeof e);
    };
    clear();
    ORXPCBCA(source.data(), &kBitKind, &bd, a, &kCharacter, &char_target);
    ORXPHBCA(source.data(), &kBitKind, &bd, e, &kCharacter, &char_target);
    pliAsciiToEbcdic(want, a, 48);
    ASSERT_EQ(hex(e, 48), hex(want, 48)) << "BIT to CHARACTER, seed " << seed;
    clear();
    ORXPCBGA(source.data(), &kBitKind, &bd, a, &kGraphicKind, &graphic_target);
    ORXPHBGA(source.data(), &kBitKind, &bd, e, &kGraphicKind, &graphic_target);
    ASSERT_EQ(hex(e, 48), hex(a, 48)) << "BIT to GRAPHIC, seed " << seed;
    // The graphic form of the bits back to BIT.
    uint8_t graphic[48];
    // The graphic result is copied out, since clear() would wipe it before it is used as the
    // source. Its descriptor gives the length in graphics, one for each bit, so the padding of the
    // target is left out.
    std::memcpy(graphic, a, 48);
    PLI_DESCRIPTOR gd = stringDesc(PLI_FORM_GRAPHIC, bits);
    clear();
    ORXPCGBA(graphic, &kGraphicKind, &gd, a, &kBitKind, &bit_target);
    ORXPHGBA(graphic, &kGraphicKind, &gd, e, &kBitKind, &bit_target);
    ASSERT_EQ(hex(e, 6), hex(a, 6)) << "GRAPHIC to BIT, seed " << seed;

    std::string ones;
    // The text holds just the characters 0 and 1, the ones that stand for bits, so the conversion
    // to BIT has no reason to raise a condition.
    for (uint32_t i = 0; i < bits; ++i)
      ones += static_cast<char>('0' + (rng() & 1));
    std::string ones_e = toEbcdic(ones);
    PLI_DESCRIPTOR cd = stringDesc(PLI_FORM_CHAR, bits);
    clear();
    ORXPCCBA(ones.data(), &kCharacter, &cd, a, &kBitKind, &bit_target);
    ORXPHCBA(ones_e.data(), &kCharacter, &cd, e, &kBitKind, &bit_target);
    ASSERT_EQ(hex(e, 6), hex(a, 6)) << ones << " seed " << seed;

    std::string text;
    // At most 20 characters keep the text within the GRAPHIC(24) target, so nothing is cut off and
    // the way back can give the whole text again.
    for (int n = 1 + static_cast<int>(rng() % 20); n > 0; --n)
      text += alphabet[rng() % alphabet.size()];
    std::string text_e = toEbcdic(text);
    PLI_DESCRIPTOR td = stringDesc(PLI_FORM_CHAR, static_cast<uint32_t>(text.size()));
    clear();
    ORXPCCGA(text.data(), &kCharacter, &td, a, &kGraphicKind, &graphic_target);
    ORXPHCGA(text_e.data(), &kCharacter, &td, e, &kGraphicKind, &graphic_target);
    ASSERT_EQ(hex(e, 48), hex(a, 48)) << text << " seed " << seed;
    std::memcpy(graphic, a, 48);
    PLI_DESCRIPTOR tg = stringDesc(PLI_FORM_GRAPHIC, static_cast<uint32_t>(text.size()));
    clear();
    ORXPCGCA(graphic, &kGraphicKind, &tg, a, &kCharacter, &char_target);
    ORXPHGCA(graphic, &kGraphicKind, &tg, e, &kCharacter, &char_target);
    pliAsciiToEbcdic(want, a, 48);
    ASSERT_EQ(hex(e, 48), hex(want, 48)) << text << " seed " << seed;
    // Besides agreeing with each other, the two steps through GRAPHIC must return the original
    // text.
    ASSERT_EQ(std::string(reinterpret_cast<char *>(a), text.size()), text) << " seed " << seed;
    clear();
    ORXPCGCM(graphic, &kGraphicKind, &tg, a, &kCharacter, &char_target);
    ORXPHGCM(graphic, &kGraphicKind, &tg, e, &kCharacter, &char_target);
    // A graphic takes two bytes, so a text of 5 characters gives 10 copied bytes and 38 bytes of
    // padding. Since the text has at most 20 characters, at least 8 bytes of padding are there to
    // check.
    size_t copied = 2 * text.size();
    ASSERT_EQ(hex(e, copied), hex(graphic, copied)) << text << " seed " << seed;
    ASSERT_EQ(hex(a, copied), hex(graphic, copied)) << text << " seed " << seed;
    ASSERT_EQ(std::string(reinterpret_cast<char *>(a) + copied, 48 - copied),
              std::string(48 - copied, ' '));
    // The blank is 0x40 in EBCDIC, while the ASCII side pads with an ordinary space.
    ASSERT_EQ(std::string(reinterpret_cast<char *>(e) + copied, 48 - copied),
              std::string(48 - copied, '\x40'));
  }
}

// The character picture check: the codes of AA99 (0 a letter or blank, 4 a
// digit or blank) on seeded strings; the EBCDIC twin on the EBCDIC strings
// gives the same answer.
TEST(TwinEntries, CharacterPictureCheck) {
  const uint8_t record[] = {12, 0, 4, 0, 0, 0, 0, 0, 4, 4};
  struct Case {
    const char *text;
    // The result is a flag and not a count: "ab12" has two unfit characters and still gives 1.
    // Blanks fit in either half, as in "Z 9 ".
    int32_t misfit;
  } cases[] = {{"AB12", 0}, {"    ", 0}, {"A123", 1}, {"ab12", 1}, {"AB1X", 1}, {"Z 9 ", 0}};
  for (const Case &c : cases) {
    // Starting from -1, an entry that stores no result fails the check, whether 0 or 1 is
    // expected.
    int32_t a = -1, e = -1;
    std::string t = c.text;
    ORXPCCP(t.data(), record, &a, nullptr);
    ORXPHCP(toEbcdic(t).data(), record, &e, nullptr);
    EXPECT_EQ(a, c.misfit) << c.text;
    EXPECT_EQ(e, c.misfit) << c.text;
  }
  // A letter table that admits the lower-case letters.
  uint8_t letters[256];
  // A table entry of 0 admits the character and 1 refuses it. The text "ab12", refused in the
  // cases above without a table, has to pass with this one.
  std::memset(letters, 1, sizeof letters);
  for (char ch = 'a'; ch <= 'z'; ++ch)
    letters[static_cast<uint8_t>(ch)] = 0;
  int32_t a = -1;
  ORXPCCP("ab12", record, &a, letters);
  EXPECT_EQ(a, 0);
  unsigned seed = testSeed(6619u);
  std::mt19937 rng(seed);
  // Lower-case letters and special characters are in the pool so that many strings do not fit.
  const std::string pool = "AZaz09 #$-";
  for (int k = 0; k < 2000; ++k) {
    std::string t;
    for (int n = 0; n < 4; ++n)
      t += pool[rng() % pool.size()];
    bool fits = true;
    for (int n = 0; n < 4; ++n) {
      char ch = t[static_cast<size_t>(n)];
      // This is the rule for AA99 written out independently of the entry: the first two places
      // take A to Z, the last two 0 to 9, and a blank fits anywhere. "A 9#" fails on its last
      // character alone.
      fits &= ch == ' ' || (n < 2 ? (ch >= 'A' && ch <= 'Z') : (ch >= '0' && ch <= '9'));
    }
    int32_t ra = -1, re = -1;
    ORXPCCP(t.data(), record, &ra, nullptr);
    ORXPHCP(toEbcdic(t).data(), record, &re, nullptr);
    ASSERT_EQ(ra, fits ? 0 : 1) << t << " seed " << seed;
    ASSERT_EQ(re, ra) << t << " seed " << seed;
  }
}

// BIT to and from arithmetic and numeric PICTURE: both members give the same
// bytes, the picture read in each member's character set.
TEST(TwinEntries, BitAndArithmeticGiveTheSameBytes) {
  unsigned seed = testSeed(6620u);
  std::mt19937 rng(seed);
  const PLI_DESCRIPTOR bin = fixedBin(31), dec = fixedDec(10), flt = floatDesc(FloatFormat::Long),
                       bit_target = stringDesc(PLI_FORM_BIT, 40);
  // The picture is a sign and ten digits, eleven characters in all, which is enough for the
  // largest 32-bit integer, 2147483647.
  Bytes pa = picture("S(10)9", false), pe = picture("S(10)9", true);
  for (int k = 0; k < 2000; ++k) {
    Bytes source(6);
    for (uint8_t &b : source)
      b = static_cast<uint8_t>(rng());
    // Lengths from 0 to 31 include the empty string. With an offset of 7 the last bit is the 38th
    // of the 48 in the source.
    PLI_DESCRIPTOR bd = stringDesc(PLI_FORM_BIT, static_cast<uint32_t>(rng() % 32));
    bd.str.bit_offset = static_cast<uint8_t>(rng() % 8);
    uint8_t a[16], e[16];
    auto clear = [&] {
      std::memset(a, 0, sizeof a);
      std::memset(e, 0, sizeof e);
    };
    const std::string what = hex(source) + " bits " + std::to_string(bd.str.length) + " at " +
                             std::to_string(bd.str.bit_offset) + " seed " + std::to_string(seed);
    clear();
    ORXPCPBX(source.data(), &kBitKind, &bd, a, &bin);
    ORXPHPBX(source.data(), &kBitKind, &bd, e, &bin);
    ASSERT_EQ(hex(e, 16), hex(a, 16)) << what;
    clear();
    ORXPCPBD(source.data(), &kBitKind, &bd, a, &dec);
    ORXPHPBD(source.data(), &kBitKind, &bd, e, &dec);
    ASSERT_EQ(hex(e, 16), hex(a, 16)) << what;
    clear();
    ORXPCPBF(source.data(), &kBitKind, &bd, a, &flt);
    ORXPHPBF(source.data(), &kBitKind, &bd, e, &flt);
    ASSERT_EQ(hex(e, 16), hex(a, 16)) << what;

    // Dropping one bit first makes the value nonnegative, and the shift by 0 to 30 then spreads
    // its size, so it lies between 0 and 2147483647.
    auto v = static_cast<int32_t>(rng() >> 1) >> (rng() % 31);
    // A double holds each 32-bit integer exactly, so the float entries work on the same number as
    // the others.
    double x = v;
    Bytes packed = pack(std::to_string(v), 10);
    std::string pic_a(11, ' '), pic_e(11, ' ');
    ORXPCODP(packed.data(), &dec, pic_a.data(), asDesc(pa));
    ORXPHODP(packed.data(), &dec, pic_e.data(), asDesc(pe));
    ASSERT_EQ(hex(pic_e.data(), 11), hex(toEbcdic(pic_a).data(), 11)) << v;
    clear();
    ORXPCRXB(&v, &bin, a, &kBitKind, &bit_target);
    ORXPHRXB(&v, &bin, e, &kBitKind, &bit_target);
    ASSERT_EQ(hex(e, 16), hex(a, 16)) << v << " seed " << seed;
    clear();
    ORXPCRFB(&x, &flt, a, &kBitKind, &bit_target);
    ORXPHRFB(&x, &flt, e, &kBitKind, &bit_target);
    ASSERT_EQ(hex(e, 16), hex(a, 16)) << v << " seed " << seed;
    clear();
    ORXPCEDB(packed.data(), &dec, a, &kBitKind, &bit_target);
    ORXPHEDB(packed.data(), &dec, e, &kBitKind, &bit_target);
    ASSERT_EQ(hex(e, 16), hex(a, 16)) << v << " seed " << seed;
    // The result from the packed decimal is saved before the buffer is cleared. The picture holds
    // the same ten-digit number, so its conversion to BIT must give these very bytes, which checks
    // two different source forms against each other.
    Bytes from_decimal(a, a + 16);
    clear();
    ORXPCMPB(pic_a.data(), asDesc(pa), a, &kBitKind, &bit_target);
    ORXPHMPB(pic_e.data(), asDesc(pe), e, &kBitKind, &bit_target);
    ASSERT_EQ(hex(e, 16), hex(a, 16)) << v << " seed " << seed;
    ASSERT_EQ(hex(a, 16), hex(from_decimal)) << v << " seed " << seed;
    int32_t misfit_a = -1, misfit_e = -1;
    ORXPCCQ(pic_a.data(), asDesc(pa), &misfit_a);
    ORXPHCQ(pic_e.data(), asDesc(pe), &misfit_e);
    ASSERT_EQ(misfit_e, misfit_a) << v << " seed " << seed;
  }
}

} // namespace
