// Overpunched signs of numeric pictures (T, I, R) against GnuCOBOL zoned
// decimal with EBCDIC sign letters: a generated program MOVEs seeded values to
// signed and unsigned DISPLAY fields and shows their raw bytes.
#include "pli_test_support.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace plitest;

namespace {

// The EBCDIC form of zoned characters, written out: digits F0-F9, positive
// overpunch C0-C9 ("{", "A"-"I"), negative D0-D9 ("}", "J"-"R").
std::string zonedEbcdic(const std::string &a) {
  std::string e;
  for (char c : a) {
    if (c >= '0' && c <= '9')
      e += static_cast<char>(0xF0 + (c - '0'));
    else if (c == '{' || c == '}')
      e += static_cast<char>(c == '{' ? 0xC0 : 0xD0);
    else if (c >= 'A' && c <= 'I')
      e += static_cast<char>(0xC1 + (c - 'A'));
    else if (c >= 'J' && c <= 'R')
      e += static_cast<char>(0xD1 + (c - 'J'));
    else
      e += '?';
  }
  return e;
}

enum class Punch { T, I, R };
const char *punchName(Punch k) { return k == Punch::T ? "T" : k == Punch::I ? "I" : "R"; }

// PL/I picture text: n integer and m fraction digit positions, the overpunch
// on the last (or first) position.
std::string pliPicture(int n, int m, Punch k, bool leading) {
  std::string t = std::string(static_cast<size_t>(n), '9');
  if (m > 0)
    t += "V" + std::string(static_cast<size_t>(m), '9');
  size_t at = leading ? (n > 0 ? 0 : 1) : t.size() - 1;
  t[at] = punchName(k)[0];
  return t;
}

Bytes compilePicture(const std::string &text, bool ebcdic_data) {
  Bytes d(64, 0xEE);
  (ebcdic_data ? ORXPBPHC : ORXPBPIC)(text.data(), static_cast<int32_t>(text.size()), d.data(), 31);
  return d;
}
const PLI_DESCRIPTOR *desc(const Bytes &b) {
  return reinterpret_cast<const PLI_DESCRIPTOR *>(b.data());
}

struct Case {
  int n, m;
  bool leading;
  std::string literal; // the value MOVEd ("-0012.345")
  std::string kept;    // what a field of n.m digits holds ("-12.34")
  bool negative;       // the sign of kept (never set for a kept zero)
  bool overflow;       // high-order digits lost
};

Case makeCase(std::mt19937 &rng) {
  Case c{};
  c.n = static_cast<int>(rng() % 10);
  c.m = static_cast<int>(rng() % 7);
  if (c.n + c.m == 0)
    c.n = 1;
  c.leading = rng() % 4 == 0;
  // Up to two integer digits beyond the field (SIZE) in one case of eight, and
  // fraction digits beyond it (truncated).
  int int_digits = static_cast<int>(rng() % (c.n + 1));
  if (rng() % 8 == 0)
    int_digits = c.n + 1 + static_cast<int>(rng() % 2);
  int frac_digits = static_cast<int>(rng() % (c.m + (rng() % 3 == 0 ? 3 : 1)));
  std::string in, fr;
  for (int k = 0; k < int_digits; ++k)
    in += static_cast<char>('0' + rng() % 10);
  for (int k = 0; k < frac_digits; ++k)
    fr += static_cast<char>('0' + rng() % 10);
  std::string kin = in.size() > static_cast<size_t>(c.n) ? in.substr(in.size() - c.n) : in;
  c.overflow = in.substr(0, in.size() - kin.size()).find_first_not_of('0') != std::string::npos;
  std::string kfr = fr.substr(0, std::min(fr.size(), static_cast<size_t>(c.m)));
  bool kept_zero = (kin + kfr).find_first_not_of('0') == std::string::npos;
  // COBOL keeps the sign of a value cut down to zero, while a picture writes
  // zero with the plus sign (OverpunchedZeroIsPositive): only a non-zero
  // result takes the random sign here.
  c.negative = !kept_zero && rng() % 2 == 0;
  std::string sign = c.negative ? "-" : "";
  c.literal = sign + (in.empty() ? "0" : in) + (fr.empty() ? "" : "." + fr);
  c.kept = sign + (kin.empty() ? "0" : kin) + (kfr.empty() ? "" : "." + kfr);
  return c;
}

std::string cobolPicture(int n, int m) {
  std::string p;
  if (n > 0)
    p += "9(" + std::to_string(n) + ")";
  if (m > 0)
    p += "V9(" + std::to_string(m) + ")";
  return p;
}

std::string program(const std::vector<Case> &cases) {
  std::ostringstream s;
  s << "IDENTIFICATION DIVISION.\nPROGRAM-ID. BATCH.\nDATA DIVISION.\nWORKING-STORAGE SECTION.\n";
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case &c = cases[i];
    int length = c.n + c.m;
    s << "01 S" << i << " PIC S" << cobolPicture(c.n, c.m) << (c.leading ? " SIGN LEADING" : "")
      << ".\n";
    s << "01 X" << i << " REDEFINES S" << i << " PIC X(" << length << ").\n";
    s << "01 U" << i << " PIC " << cobolPicture(c.n, c.m) << ".\n";
    s << "01 Y" << i << " REDEFINES U" << i << " PIC X(" << length << ").\n";
  }
  s << "PROCEDURE DIVISION.\n";
  for (size_t i = 0; i < cases.size(); ++i)
    s << "    MOVE " << cases[i].literal << " TO S" << i << " U" << i << ".\n    DISPLAY X" << i
      << " Y" << i << ".\n";
  s << "    STOP RUN.\n";
  return s.str();
}

// Encodes and decodes one case under one overpunch picture in both character
// sets; what differs from the COBOL bytes, or "" when all agree.
std::string check(const Case &c, Punch k, const std::string &signed_bytes,
                  const std::string &unsigned_bytes) {
  // T always overpunches; I only a positive sign, R only a negative one, the
  // other sign leaving plain digits as the unsigned field does.
  bool punched = k == Punch::T || (k == Punch::I) != c.negative;
  const std::string &want = punched ? signed_bytes : unsigned_bytes;
  std::string text = pliPicture(c.n, c.m, k, c.leading);
  Bytes pic = compilePicture(text, false), pic_e = compilePicture(text, true);
  int length = c.n + c.m;
  if (pic[0] != 5 || pic[5] != length || (pic_e[1] & 0x20) == 0)
    return text + " does not compile";
  std::ostringstream err;
  Bytes source = pack(c.literal, 31, c.m);
  PLI_DESCRIPTOR sd = fixedDec(31, c.m);
  PLI_CONDITION_RECORD *r = ORXPERNG();
  int want_code = c.overflow ? PLI_SIZE : 0;
  std::string out(static_cast<size_t>(length), '#'), out_e(static_cast<size_t>(length), '#');
  r->code = 0;
  ORXPCODP(source.data(), &sd, out.data(), desc(pic));
  int code = r->code;
  r->code = 0;
  ORXPHODP(source.data(), &sd, out_e.data(), desc(pic_e));
  int code_e = r->code;
  if (out != want)
    err << " encodes " << out << " for " << want << ";";
  if (out_e != zonedEbcdic(want))
    err << " EBCDIC encodes " << hexText(out_e) << " for " << hexText(zonedEbcdic(want)) << ";";
  if (code != want_code || code_e != want_code)
    err << " condition " << code << "/" << code_e << " for " << want_code << ";";
  // Back from the COBOL bytes to the kept value.
  Bytes expected = pack(c.kept, 31, c.m), back(16, 0xEE), back_e(16, 0xEE);
  std::string in_e = zonedEbcdic(want);
  // A character the decoder rejects would raise CONVERSION, which retries
  // for ever under ResumeAll: look with the error flag first.
  PLI_DIGITS digits;
  int32_t bad = 0, bad_e = 0;
  pliPictureToDigits(want.data(), desc(pic), &digits, &bad);
  pliPictureToDigitsE(in_e.data(), desc(pic_e), &digits, &bad_e);
  if (bad != 0 || bad_e != 0)
    return text + " " + c.literal + ":" + err.str() + " rejects " + want;
  r->code = 0;
  ORXPCMPD(want.data(), desc(pic), back.data(), &sd);
  ORXPHMPD(in_e.data(), desc(pic_e), back_e.data(), &sd);
  if (r->code != 0)
    err << " decoding raises " << r->code << ";";
  if (back != expected || back_e != expected)
    err << " decodes " << want << " to " << hex(back) << " / " << hex(back_e) << " for "
        << hex(expected) << ";";
  std::string e = err.str();
  return e.empty() ? e : text + " " + c.literal + ":" + e;
}

TEST(Overpunch, FixedCases) {
  struct Fixed {
    const char *picture, *value;
    int scale;
    const char *ascii;
  };
  // Cross-checked by hand against cobc -fsign=EBCDIC.
  const Fixed table[] = {
      {"999V9T", "-12.34", 2, "0123M"}, {"999V9T", "12.30", 2, "0123{"},
      {"999V9T", "0", 2, "0000{"},      {"T99", "-305", 0, "L05"},
      {"99R", "-10", 0, "01}"},         {"99R", "10", 0, "010"},
      {"I99", "12", 0, "{12"},          {"I99", "-12", 0, "012"},
      {"V9I", "0.57", 2, "5G"},         {"9T", "-9", 0, "0R"},
  };
  for (const Fixed &f : table) {
    Bytes pic = compilePicture(f.picture, false), pic_e = compilePicture(f.picture, true);
    Bytes v = pack(f.value, 31, f.scale);
    PLI_DESCRIPTOR sd = fixedDec(31, f.scale);
    std::string out(pic[5], '#'), out_e(pic[5], '#');
    ORXPCODP(v.data(), &sd, out.data(), desc(pic));
    ORXPHODP(v.data(), &sd, out_e.data(), desc(pic_e));
    EXPECT_EQ(out, f.ascii) << f.picture << " " << f.value;
    EXPECT_EQ(hexText(out_e), hexText(zonedEbcdic(f.ascii))) << f.picture << " " << f.value;
  }
}

// A value that is zero in the picture's digits is written with the plus sign,
// also when it comes from a negative value cut down by truncation or SIZE
// (COBOL writes "}" for these).
TEST(Overpunch, OverpunchedZeroIsPositive) {
  ResumeAll resume;
  PLI_CONDITION_RECORD *r = ORXPERNG();
  struct Zero {
    const char *picture, *value;
    int scale;
    const char *ascii;
    int code;
  };
  const Zero table[] = {
      {"9V9T", "-0.001", 3, "00{", 0},
      {"9V9R", "-0.001", 3, "000", 0},
      {"9V9I", "-0.001", 3, "00{", 0},
      {"9T", "-100", 0, "0{", PLI_SIZE},
  };
  for (const Zero &z : table) {
    Bytes pic = compilePicture(z.picture, false);
    Bytes v = pack(z.value, 31, z.scale);
    PLI_DESCRIPTOR sd = fixedDec(31, z.scale);
    std::string out(pic[5], '#');
    r->code = 0;
    ORXPCODP(v.data(), &sd, out.data(), desc(pic));
    EXPECT_EQ(out, z.ascii) << z.picture << " " << z.value;
    EXPECT_EQ(r->code, z.code) << z.picture << " " << z.value;
  }
}

TEST(Overpunch, AgreesWithGnuCobolEbcdicSigns) {
  unsigned seed = testSeed(6603);
  std::mt19937 rng(seed);
  std::vector<Case> cases;
  for (int i = 0; i < 500; ++i)
    cases.push_back(makeCase(rng));
  Bytes out = runCobol(program(cases), "-fsign=EBCDIC");
  ResumeAll resume;
  size_t pos = 0;
  int failures = 0, overpunched = 0;
  for (const Case &c : cases) {
    size_t length = static_cast<size_t>(c.n + c.m);
    ASSERT_LE(pos + 2 * length + 1, out.size()) << "seed " << seed << ": COBOL output too short";
    std::string s(out.begin() + static_cast<long>(pos),
                  out.begin() + static_cast<long>(pos + length));
    std::string u(out.begin() + static_cast<long>(pos + length),
                  out.begin() + static_cast<long>(pos + 2 * length));
    ASSERT_EQ(out[pos + 2 * length], '\n') << "seed " << seed;
    pos += 2 * length + 1;
    overpunched += s.find_first_of("{}ABCDEFGHIJKLMNOPQR") != std::string::npos;
    for (Punch k : {Punch::T, Punch::I, Punch::R}) {
      std::string e = check(c, k, s, u);
      if (!e.empty() && failures++ < 12)
        ADD_FAILURE() << "seed " << seed << ": " << e << " (cobc " << s << " / " << u << ")";
    }
  }
  EXPECT_EQ(pos, out.size()) << "seed " << seed;
  EXPECT_EQ(failures, 0) << "seed " << seed;
  // The batch really carries overpunched signs.
  EXPECT_EQ(overpunched, static_cast<int>(cases.size())) << "seed " << seed;
}

} // namespace
