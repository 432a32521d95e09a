// Numeric PICTURE values: decoding, encoding and the conversions to and from
// the coded arithmetic types, with edited pictures checked against GnuCOBOL.
#include "pli_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace plitest;

namespace {

// A numeric PICTURE descriptor built the way the picture compiler lays it out.
Bytes picture(uint8_t type, int p, int q, std::vector<uint8_t> codes, int length,
              uint8_t field_flags = 0, uint8_t exponent_flags = 0, uint8_t flags = 0x04) {
  // Eight header bytes, the codes and one last byte for the currency character, which follows
  // directly after the codes.
  Bytes d(8 + codes.size() + 1);
  d[0] = type;
  d[1] = flags;
  d[2] = static_cast<uint8_t>(p);
  d[3] = static_cast<uint8_t>(q + 128);
  d[4] = static_cast<uint8_t>(codes.size());
  d[5] = static_cast<uint8_t>(length);
  d[6] = field_flags;
  d[7] = exponent_flags;
  std::copy(codes.begin(), codes.end(), d.begin() + 8);
  d.back() = '$';
  return d;
}
// The result points into b and owns nothing, so b must outlive every use of it.
const PLI_DESCRIPTOR *desc(const Bytes &b) {
  return reinterpret_cast<const PLI_DESCRIPTOR *>(b.data());
}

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

// Decodes a value into FIXED DECIMAL(15,q) on both sides; returns its packed hex.
std::string decode_to_decimal(const Bytes &pic, const std::string &value, int q) {
  // Fifteen digits take 15 / 2 + 1 = 8 bytes. The same value is decoded once as ASCII and once
  // translated to EBCDIC, and the packed results must agree, so a row in the tables covers both
  // entries. The returned text is that of the ASCII side.
  Bytes out(8, 0xEE), out_e(8, 0xEE);
  PLI_DESCRIPTOR d = fixedDec(15, q);
  ORXPCMPD(value.data(), desc(pic), out.data(), &d);
  std::string e = ebcdic(value);
  ORXPHMPD(e.data(), desc(pic), out_e.data(), &d);
  EXPECT_EQ(hex(out), hex(out_e)) << value;
  return hex(out);
}

// Encodes a FIXED DECIMAL(15,q) value under the picture on both sides.
std::string encode(const Bytes &pic, const char *value, int q) {
  Bytes v = pack(value, 15, q);
  PLI_DESCRIPTOR d = fixedDec(15, q);
  // Byte 5 of the descriptor is the edited length, and the encoder writes exactly into a string of
  // that size. The EBCDIC output is translated back before the comparison, so the caller need only
  // check the ASCII text.
  std::string out(pic[5], '#'), out_e(pic[5], '#');
  ORXPCODP(v.data(), &d, out.data(), desc(pic));
  ORXPHODP(v.data(), &d, out_e.data(), desc(pic));
  EXPECT_EQ(ascii(out_e), out) << value;
  return out;
}

TEST(Pictures, DecodingTable) {
  EXPECT_EQ(decode_to_decimal(picture(5, 4, 2, {0, 0, 0x84, 0, 0}, 4), "1234", 2),
            pack("12.34", 15, 2) == fromHex("00 00 00 00 00 01 23 4C") ? hex(pack("12.34", 15, 2))
                                                                       : "");
  auto dollars = picture(5, 3, 0, {0x58, 0x58, 0x54, 0}, 4);
  EXPECT_EQ(decode_to_decimal(dollars, " $12", 0), hex(pack("12", 15)));
  // In a drifting plus string a missing sign means negative: "  12" decodes to -12, and only a
  // visible + makes it positive.
  auto plus = picture(5, 3, 0, {0x40, 0x40, 0x3C, 0}, 4, 0x20);
  EXPECT_EQ(decode_to_decimal(plus, " +12", 0), hex(pack("12", 15)));
  EXPECT_EQ(decode_to_decimal(plus, "  12", 0), hex(pack("-12", 15)));
  auto minus = picture(5, 3, 0, {0x4C, 0x4C, 0x48, 0}, 4);
  EXPECT_EQ(decode_to_decimal(minus, "  -5", 0), hex(pack("-5", 15)));
  // The last character of the credit field decides: "12C " is positive although it has a C, and
  // "12 R" is negative.
  auto cr = picture(5, 2, 0, {0, 0, 0x24}, 4);
  EXPECT_EQ(decode_to_decimal(cr, "12C ", 0), hex(pack("12", 15)));
  EXPECT_EQ(decode_to_decimal(cr, "12 R", 0), hex(pack("-12", 15)));
  auto nines = picture(5, 3, 0, {0, 0, 0}, 3);
  // The digit test reads the low four bits: X (0x58) reads as 8.
  Bytes x_out(8, 0);
  PLI_DESCRIPTOR d15 = fixedDec(15);
  ORXPCMPD("1X3", desc(nines), x_out.data(), &d15);
  EXPECT_EQ(hex(x_out), hex(pack("183", 15)));
  // Code 18 is a digit that also carries the sign. J stands for 1 with a minus, so 12J is -121,
  // and { stands for 0 with a plus, so 12{ is 120.
  auto overpunch = picture(5, 3, 0, {0, 0, 0x18}, 3);
  EXPECT_EQ(decode_to_decimal(overpunch, "12J", 0), hex(pack("-121", 15)));
  EXPECT_EQ(decode_to_decimal(overpunch, "12{", 0), hex(pack("120", 15)));
  auto stars = picture(5, 3, 0, {0x0C, 0x0C, 0x0C}, 3, 0x06);
  EXPECT_EQ(decode_to_decimal(stars, "***", 0), hex(pack("0", 15)));
  // The digit test: Z is 0x5A and raises CONVERSION; with an error flag the
  // decoder stops there.
  PLI_DIGITS r;
  // It starts at a value other than 0 or 1, so the check proves that the decoder set it. The digit
  // before the fault is kept and the position of Z holds '0'.
  int32_t flag = 7;
  pliPictureToDigits("1Z3", desc(nines), &r, &flag);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(r.digits[0], '1');
  EXPECT_EQ(r.digits[1], '0');
  PliTestFrame frame;
  char value[] = "1Z3";
  int oncode = 0;
  // The handler for CONVERSION puts '2' in place of the character in error before it ends, and the
  // decoder then goes on with the corrected value: 1Z3 becomes 123 rather than failing.
  frame.on(PLI_CONVERSION, [&] {
    oncode = ORXPEOCD();
    *ORXPEOCA() = '2';
    ORXPEOUC();
  });
  Bytes out(8, 0);
  PLI_DESCRIPTOR d = fixedDec(15);
  frame.run([&] { ORXPCMPD(value, desc(nines), out.data(), &d); });
  EXPECT_EQ(oncode, 640);
  EXPECT_EQ(hex(out), hex(pack("123", 15)));
}

// Four digits hold at most 9999, so 12345 loses its leading 1, raises SIZE and still edits to
// $2,345. The same rule gives 345 in three digits. Field flag 0x04 marks pictures whose digits can
// all be suppressed: a zero then fills the field with blanks, or with asterisks if 0x02 is set as
// well.
TEST(Pictures, EncodingTable) {
  auto drift = picture(5, 4, 0, {0x58, 0x58, 0x7C, 0x58, 0x54, 0}, 6);
  EXPECT_EQ(encode(drift, "5", 0), "    $5");
  {
    ResumeAll resume;
    PLI_CONDITION_RECORD *r = ORXPERNG();
    r->code = 0;
    EXPECT_EQ(encode(drift, "12345", 0), "$2,345");
    EXPECT_EQ(r->code, PLI_SIZE);
    r->code = 0;
    EXPECT_EQ(encode(picture(5, 3, 0, {0, 0, 0}, 3), "12345", 0), "345");
    EXPECT_EQ(r->code, PLI_SIZE);
  }
  // Code 4 shows a zero as a blank wherever it stands, not just at the front, so 101 becomes "1
  // 1".
  EXPECT_EQ(encode(picture(5, 3, 0, {4, 4, 4}, 3), "101", 0), "1 1");
  EXPECT_EQ(encode(picture(5, 4, 2, {8, 8, 0x70, 0x84, 0, 0}, 5), "5", 0), " 5.00");
  // Codes 1C and 20 put the sign over a digit. The three digits are 012, so the leading zero
  // becomes { for 12 and } for -12.
  EXPECT_EQ(encode(picture(5, 3, 0, {0x1C, 0, 0}, 3), "12", 0), "{12");
  EXPECT_EQ(encode(picture(5, 3, 0, {0x20, 0, 0}, 3), "-12", 0), "}12");
  // The value has more decimals than the picture. -0.001 cut to two places is zero, and no SIZE is
  // expected.
  EXPECT_EQ(encode(picture(5, 3, 2, {0, 0x84, 0, 0}, 3), "-0.001", 3), "000");
  EXPECT_EQ(encode(picture(5, 3, 0, {0x0C, 0x0C, 0x0C}, 3, 0x06), "0", 0), "***");
  EXPECT_EQ(encode(picture(5, 3, 0, {8, 8, 8}, 3, 0x04), "0", 0), "   ");
  EXPECT_EQ(encode(picture(5, 3, 0, {0x4C, 0x4C, 0x48, 0}, 4), "-5", 0), "  -5");
  EXPECT_EQ(encode(picture(5, 3, 0, {0x40, 0x40, 0x3C, 0}, 4), "7", 0), "  +7");
  EXPECT_EQ(encode(picture(5, 2, 0, {0, 0, 0x28}, 4), "-12", 0), "12DB");
  EXPECT_EQ(encode(picture(5, 4, 0, {0, 0, 0x68, 0, 0}, 5), "1231", 0), "12/31");
  // Floating picture 9V99E+99.
  auto fl = picture(7, 3, 2, {0, 0x84, 0, 0, 0x10, 2, 0x44, 0, 0}, 7);
  EXPECT_EQ(encode(fl, "123", 0), "123E+02");
  double x = 0;
  PLI_DESCRIPTOR ld = floatDesc(FloatFormat::Long);
  ORXPCMPF("123E+02", desc(fl), &x, &ld);
  EXPECT_EQ(x, 123.0);
  ORXPCMPF("123E-02", desc(fl), &x, &ld);
  // 0.0123 has no exact binary form, so this comparison allows a small difference, while 123 above
  // must be exact.
  EXPECT_DOUBLE_EQ(x, 0.0123);
  // A one-digit exponent field with exponent 10 raises SIZE even with flag 0x02.
  auto one = picture(7, 1, 0, {0, 0x10, 1, 0x44, 0}, 4, 0, 0, 0x06);
  ResumeAll resume;
  PLI_CONDITION_RECORD *r = ORXPERNG();
  r->code = 0;
  encode(one, "10000000000", 0);
  EXPECT_EQ(r->code, PLI_SIZE);
}

TEST(Pictures, ConversionsToAndFromArithmetic) {
  // Five digits, two after the V, so the characters 12345 mean 123.45. Conversions out of the
  // picture cut off: scale 1 gives 123.4 and binary gives 123. Going in, 321 becomes 32100 and 1.5
  // becomes 00150.
  auto pic = picture(5, 5, 2, {0, 0, 0, 0x84, 0, 0}, 5);
  Bytes d52(3), d51(3);
  PLI_DESCRIPTOR f52 = fixedDec(5, 2), f51 = fixedDec(5, 1);
  ORXPCMPD("12345", desc(pic), d52.data(), &f52);
  ORXPCMPD("12345", desc(pic), d51.data(), &f51);
  EXPECT_EQ(hex(d52), "12 34 5C");
  EXPECT_EQ(hex(d51), "01 23 4C");
  int32_t bin = 0;
  PLI_DESCRIPTOR b31 = fixedBin(31);
  ORXPCMPX("12345", desc(pic), &bin, &b31);
  EXPECT_EQ(bin, 123);
  int16_t b = 321;
  PLI_DESCRIPTOR b15 = fixedBin(15);
  std::string out(5, '#');
  ORXPCHXP(&b, &b15, out.data(), desc(pic));
  EXPECT_EQ(out, "32100");
  double f = 1.5;
  PLI_DESCRIPTOR ld = floatDesc(FloatFormat::Long);
  ORXPCHFP(&f, &ld, out.data(), desc(pic));
  EXPECT_EQ(out, "00150");
  // Negative zero edits with the positive sign.
  auto signed_pic = picture(5, 2, 0, {0x38, 0, 0}, 3);
  // All digits are zero but the sign nibble is D. The S position must still show +.
  Bytes negzero = {0x00, 0x0D};
  PLI_DESCRIPTOR d2 = fixedDec(2);
  std::string s(3, '#');
  ORXPCODP(negzero.data(), &d2, s.data(), desc(signed_pic));
  EXPECT_EQ(s, "+00");
  // Picture to picture, CHARACTER to picture and picture to CHARACTER.
  std::string moved(3, '#');
  // 00045 is 0.45 here, and the target has no decimals, so only +00 is left. In the next move
  // 123.45 loses its fraction and also the leading 1, which raises SIZE.
  ORXPCMPP("00045", desc(pic), moved.data(), desc(signed_pic));
  EXPECT_EQ(moved, "+00");
  {
    ResumeAll resume;
    PLI_CONDITION_RECORD *r = ORXPERNG();
    r->code = 0;
    ORXPCMPP("12345", desc(pic), moved.data(), desc(signed_pic));
    EXPECT_EQ(moved, "+23");
    EXPECT_EQ(r->code, PLI_SIZE);
  }
  PLI_KIND_RECORD ck{8, 0, 0, 0, 0};
  PLI_DESCRIPTOR sd = stringDesc(PLI_FORM_CHAR, 6);
  std::string target(5, '#');
  ORXPCCAA(" 98.76", &ck, &sd, target.data(), desc(pic));
  EXPECT_EQ(target, "09876");
  std::string text(7, '#');
  PLI_DESCRIPTOR td = stringDesc(PLI_FORM_CHAR, 7);
  // The picture's own five characters are moved, without a decimal point because the V takes no
  // room, and the target is filled with blanks up to its length of 7.
  ORXPCACA("09876", desc(pic), text.data(), &ck, &td);
  EXPECT_EQ(text, "09876  ");
  // BIT to picture and picture to BIT.
  uint8_t bits = 0xA0;
  PLI_DESCRIPTOR b4 = stringDesc(PLI_FORM_BIT, 4);
  ORXPCPBP(&bits, &ck, &b4, target.data(), desc(pic));
  EXPECT_EQ(target, "01000");
  uint8_t back[4] = {};
  PLI_DESCRIPTOR bv = stringDesc(PLI_FORM_BIT_VARYING, 30);
  PLI_KIND_RECORD bk{9, 0, 0, 0, 0};
  ORXPCMPB("01000", desc(pic), back, &bk, &bv);
  // The ten bits are 0000001010. They follow the two length bytes, so the first eight give 02 and
  // the last two, left aligned, give 80.
  EXPECT_EQ(back[0], 10); // p - q = 3 decimal digits: 10 bits
  EXPECT_EQ(back[2], 0x02);
  EXPECT_EQ(back[3], 0x80);
}

// Edited pictures: PL/I codes beside the COBOL picture of the same editing.
struct Edited {
  const char *cobol;
  int p, q, length;
  std::vector<uint8_t> codes;
  uint8_t field_flags;
};

std::vector<Edited> edited() {
  return {
      {"ZZZ9.99", 6, 2, 7, {8, 8, 8, 0, 0x84, 0x74, 0, 0}, 0},
      {"ZZ,ZZ9", 5, 0, 6, {8, 8, 0x7C, 8, 8, 0}, 0},
      {"***9.99", 6, 2, 7, {0x0C, 0x0C, 0x0C, 0, 0x84, 0x74, 0, 0}, 0x02},
      {"$$$,$$9.99CR",
       7,
       2,
       12,
       {0x58, 0x58, 0x58, 0x7C, 0x58, 0x54, 0, 0x84, 0x74, 0, 0, 0x24},
       0},
      {"++++9", 4, 0, 5, {0x40, 0x40, 0x40, 0x3C, 0}, 0x20},
      {"----9.9", 5, 1, 7, {0x4C, 0x4C, 0x4C, 0x48, 0, 0x84, 0x74, 0}, 0},
      {"99B99/99", 6, 0, 8, {0, 0, 0x2C, 0, 0, 0x68, 0, 0}, 0},
      {"ZZZ9DB", 4, 0, 6, {8, 8, 8, 0, 0x28}, 0},
      {"Z,ZZ9.99-", 6, 2, 9, {8, 0x7C, 8, 8, 0, 0x84, 0x74, 0, 0, 0x50}, 0},
  };
}

// All 400 moves go into a single COBOL program that is run once and prints one line for each move;
// those lines are then compared in order with the encoder's results.
TEST(Pictures, EditedPicturesAgreeWithGnuCobol) {
  const char *seed_text = std::getenv("ORX_TEST_SEED");
  // The seed can be set from the environment and is printed on failure, so a failing run can be
  // repeated with the same values.
  int seed = seed_text ? std::atoi(seed_text) : 6640;
  std::mt19937 rng(seed);
  std::ostringstream cob;
  cob << "       IDENTIFICATION DIVISION.\n       PROGRAM-ID. BATCH.\n"
      << "       DATA DIVISION.\n       WORKING-STORAGE SECTION.\n";
  std::vector<Edited> pics = edited();
  struct Case {
    size_t pic;
    std::string value;
  };
  std::vector<Case> cases;
  for (size_t i = 0; i < pics.size(); ++i) {
    cob << "       01 E" << i << " PIC " << pics[i].cobol << ".\n";
    // The sending field has the picture's own digits on both sides of the point, p - q and q, so
    // the value is not shortened before COBOL edits it.
    cob << "       01 S" << i << " PIC S9(" << pics[i].p - pics[i].q << ")";
    if (pics[i].q > 0)
      cob << "V9(" << pics[i].q << ")";
    cob << ".\n";
  }
  cob << "       PROCEDURE DIVISION.\n";
  for (int k = 0; k < 400; ++k) {
    size_t i = rng() % pics.size();
    const Edited &e = pics[i];
    // From none to p digits. The last q go to the fraction and the rest to the integer part: with
    // p 6 and q 2, five digits give three and two, and a single digit gives a value such as 0.7.
    // Values therefore fit the picture, and SIZE is not expected.
    int digits = static_cast<int>(rng() % (e.p + 1));
    std::string v = (rng() % 2) ? "-" : "";
    std::string intpart, frac;
    for (int d = 0; d < digits; ++d)
      (d < digits - e.q || e.q == 0 ? intpart : frac) += static_cast<char>('0' + rng() % 10);
    if (intpart.empty())
      intpart = "0";
    // Pictures without a sign position show magnitudes only.
    // A PL/I drifting + shows only the plus sign, so it gets magnitudes too.
    bool has_sign = e.cobol[std::strlen(e.cobol) - 1] == 'R' ||
                    std::string(e.cobol).find_first_of("-B") != std::string::npos;
    if (!has_sign)
      v.clear();
    v += intpart;
    if (e.q > 0)
      v += "." + (frac.empty() ? std::string("0") : frac);
    cases.push_back({i, v});
    cob << "           MOVE " << v << " TO S" << i << "\n";
    cob << "           MOVE S" << i << " TO E" << i << "\n";
    // The brackets keep leading and trailing blanks visible, and the expected text below is built
    // with the same ones.
    cob << "           DISPLAY '[' E" << i << " ']'\n";
  }
  cob << "           STOP RUN.\n";
  const Bytes out = runCobol(cob.str());
  std::vector<std::string> lines;
  std::string line;
  // A line is stored only when its newline arrives, so text after the last newline is not counted
  // as a case.
  for (uint8_t b : out) {
    if (b != '\n') {
      line += static_cast<char>(b);
      continue;
    }
    lines.push_back(line);
    line.clear();
  }
  // The cases are matched to the lines by index, so a different number has to end the test before
  // the loop reads past the lines.
  ASSERT_EQ(lines.size(), cases.size());
  int failures = 0;
  for (size_t k = 0; k < cases.size(); ++k) {
    const Edited &e = pics[cases[k].pic];
    Bytes pic = picture(5, e.p, e.q, e.codes, e.length, e.field_flags);
    std::string got = "[" + encode(pic, cases[k].value.c_str(), e.q) + "]";
    // The counter rises only when the texts differ, because the right side of && is evaluated only
    // then. The first eight mismatches are printed in full; later ones are only counted and still
    // make the final check fail.
    if (got != lines[k] && failures++ < 8)
      ADD_FAILURE() << "seed " << seed << ": " << e.cobol << " " << cases[k].value << " cobc "
                    << lines[k] << " got " << got;
  }
  EXPECT_EQ(failures, 0) << "seed " << seed;
}

} // namespace
