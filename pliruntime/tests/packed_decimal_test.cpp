// Packed decimal moves, rounding and arithmetic, SIGN, MIN and MAX.
#include "pli_test_support.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace plitest;

namespace {

// Shared by the tests that pass count_overflow, so each resets it to zero before the call it
// measures; otherwise the calls of earlier rows would be counted again.
int g_overflow_calls = 0;
void count_overflow() { ++g_overflow_calls; }

// A result field with guard bytes. The packed field starts at byte 8 of 48 bytes preset to 0xAA,
// so a write before or past the field shows. The largest field used here has 62 digits, 62 / 2 + 1
// = 32 bytes, which leaves eight guard bytes behind it. A larger precision would need a larger
// buffer.
struct Target {
  uint8_t buffer[48];
  explicit Target() { std::memset(buffer, 0xAA, sizeof buffer); }
  uint8_t *at() { return buffer + 8; }
  // A packed field holds one digit per nibble plus a sign nibble: 5 digits take 5 / 2 + 1 = 3
  // bytes, and 6 digits take 4 with the leading nibble unused.
  std::string bytes(int precision) { return hex(at(), static_cast<size_t>(precision / 2 + 1)); }
  bool guards_intact(int precision) {
    size_t n = static_cast<size_t>(precision / 2 + 1);
    for (size_t i = 0; i < sizeof buffer; ++i)
      if ((i < 8 || i >= 8 + n) && buffer[i] != 0xAA)
        return false;
    return true;
  }
};

// A negative shift drops low digits and a positive one appends zeros. 12345 shifted by 2 is
// 1234500: seven digits hold it, but six keep 234500, clear the unused leading nibble and call the
// routine once. Digits dropped on the right do not count as overflow, and neither do leading zeros
// that are cut off. The shift of -300 leaves a positive zero.
TEST(PackedMove, ShiftsAndOverflowRoutine) {
  struct Row {
    const char *source;
    int ps, pt, shift;
    const char *expected;
    int overflow_calls;
  } rows[] = {
      {"12 34 5C", 5, 3, -2, "12 3C", 0},      {"12 34 5C", 5, 3, 0, "34 5C", 1},
      {"12 34 5C", 5, 7, 2, "12 34 50 0C", 0}, {"12 34 5C", 5, 6, 2, "02 34 50 0C", 1},
      {"12 34 5F", 5, 5, 2, "34 50 0F", 1},    {"12 34 5F", 5, 5, -2, "00 12 3F", 0},
      {"12 34 5D", 5, 5, -1, "01 23 4D", 0},   {"12 34 5C", 5, 9, 3, "01 23 45 00 0C", 0},
      {"00 12 3C", 5, 3, 0, "12 3C", 0},       {"12 34 5C", 5, 3, -300, "00 0C", 0},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(std::string(r.source) + " shift " + std::to_string(r.shift));
    g_overflow_calls = 0;
    Target t;
    // The temporary that fromHex returns lives until the end of this statement, so its data
    // pointer is valid for the call but must not be kept in a variable for later use.
    ORXPXDZA(fromHex(r.source).data(), r.ps, t.at(), r.pt, r.shift, count_overflow);
    EXPECT_EQ(t.bytes(r.pt), r.expected);
    EXPECT_EQ(g_overflow_calls, r.overflow_calls);
    EXPECT_TRUE(t.guards_intact(r.pt));
  }
}

TEST(PackedMove, DropDigitsWithEachRounding) {
  using Entry = void (*)(const void *, int32_t, void *, int32_t, int32_t);
  struct Row {
    Entry entry;
    const char *name;
    const char *source;
    int n;
    const char *value;
  } rows[] = {
      {ORXPXDRR, "RR", "-12345", 1, "-1235"}, {ORXPXDRR, "RR", "-12345", 2, "-123"},
      {ORXPXDRF, "RF", "-12345", 2, "-124"},  {ORXPXDRC, "RC", "12345", 2, "124"},
      {ORXPXDRC, "RC", "12300", 2, "123"},    {ORXPXDRT, "RT", "-12399", 2, "-123"},
      {ORXPXDRR, "RR", "99999", 1, "10000"},  {ORXPXDRF, "RF", "12399", 2, "123"},
      {ORXPXDRC, "RC", "-12399", 2, "-123"},  {ORXPXDRR, "RR", "12345", 3, "12"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(std::string(r.name) + " " + r.source + " by " + std::to_string(r.n));
    Target t;
    r.entry(pack(r.source, 5).data(), 5, t.at(), 5, r.n);
    EXPECT_EQ(t.bytes(5), hex(pack(r.value, 5)));
    EXPECT_TRUE(t.guards_intact(5));
  }
}

// The sign nibble survives a move by an even number of digits, so F stays F. Dropping an odd
// number rewrites it to the preferred code: F becomes C and B becomes D. Appending zeros keeps the
// sign in both the odd and the even case, as the F and D rows show.
TEST(PackedMove, SignNibbleRules) {
  Target even;
  ORXPXDRT(fromHex("12 34 5F").data(), 5, even.at(), 5, 2);
  EXPECT_EQ(even.bytes(5), "00 12 3F");
  Target odd;
  ORXPXDRT(fromHex("12 34 5F").data(), 5, odd.at(), 5, 1);
  EXPECT_EQ(odd.bytes(5), "01 23 4C");
  Target odd_negative;
  ORXPXDRT(fromHex("12 34 5B").data(), 5, odd_negative.at(), 5, 1);
  EXPECT_EQ(odd_negative.bytes(5), "01 23 4D");
  Target appended;
  ORXPXDLT(fromHex("12 3F").data(), 3, appended.at(), 7, 3);
  EXPECT_EQ(appended.bytes(7), "01 23 00 0F");
  Target appended_even;
  ORXPXDLT(fromHex("12 3D").data(), 3, appended_even.at(), 7, 2);
  EXPECT_EQ(appended_even.bytes(7), "00 12 30 0D");
}

// This entry takes whole bytes from the right and looks at neither digits nor overflow: the
// invalid nibble A arrives unchanged and the routine is not called. A longer target is filled with
// zero bytes on the left.
TEST(PackedMove, ByteMoveDoesNotCheck) {
  g_overflow_calls = 0;
  Target t;
  ORXPXDZ0(fromHex("00 0A 3C").data(), 5, t.at(), 3, count_overflow);
  EXPECT_EQ(t.bytes(3), "0A 3C");
  EXPECT_EQ(g_overflow_calls, 0);
  Target wide;
  ORXPXDZ0(fromHex("12 3C").data(), 3, wide.at(), 7, count_overflow);
  EXPECT_EQ(wide.bytes(7), "00 00 12 3C");
}

// Each row has one bad nibble: a digit above 9 in the leading, a middle or the last position, or a
// sign nibble below A as in 12 35. ResumeAll stays in scope during the call, so the test can go on
// to read the condition record.
TEST(PackedCheck, InvalidDataRaisesError) {
  const char *bad[] = {"1A 3C", "12 35", "A2 3C", "12 3A 4C"};
  for (const char *text : bad) {
    ResumeAll resume;
    PLI_CONDITION_RECORD *r = ORXPERNG();
    r->code = 0;
    Bytes b = fromHex(text);
    // The precision is the largest odd one that fills the bytes: 2 bytes give 3 digits and 3 bytes
    // give 5, so every nibble of the source belongs to the number.
    int p = static_cast<int>(b.size()) * 2 - 1;
    Target t;
    ORXPXDRT(b.data(), p, t.at(), p, 1);
    EXPECT_EQ(r->code, PLI_ERROR) << text;
    EXPECT_EQ(r->group, 255) << text;
    EXPECT_EQ(r->subcode, 7) << text;
  }
}

// A sum too long for the result loses its high digits without notice: 999 + 1 is 01 00 0C in five
// digits but 00 0C in three. Equal operands that cancel give a positive zero, even for -5 - -5,
// whereas -0 + -0 keeps the sign D.
TEST(PackedArithmetic, AddSubtractCarryAndSigns) {
  struct Row {
    const char *a;
    int pa;
    const char *b;
    int pb;
    bool subtract;
    int pr;
    const char *expected;
  } rows[] = {
      {"999", 3, "1", 1, false, 5, "01 00 0C"}, {"999", 3, "1", 1, false, 3, "00 0C"},
      {"5", 1, "5", 1, true, 1, "0C"},          {"-5", 1, "-5", 1, true, 1, "0C"},
      {"-3", 1, "7", 1, false, 1, "4C"},        {"3", 1, "7", 1, true, 1, "4D"},
      {"-0", 1, "-0", 1, false, 1, "0D"},       {"-900", 3, "100", 3, false, 5, "00 80 0D"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(std::string(r.a) + (r.subtract ? " - " : " + ") + r.b);
    Target t;
    (r.subtract ? ORXPXDSD : ORXPXDAD)(pack(r.a, r.pa).data(), r.pa, pack(r.b, r.pb).data(), r.pb,
                                       t.at(), r.pr);
    EXPECT_EQ(t.bytes(r.pr), r.expected);
    EXPECT_TRUE(t.guards_intact(r.pr));
  }
}

// Quotients are cut toward zero, so -7 / 2 is -3. MOD is never negative: for -7 and 3 the
// remainder 1 is taken from 3, giving 2. REM takes the sign of the dividend. The INT32_MIN row
// needs the divisor's magnitude 2147483648, which does not fit in int32_t: 2147483648 - 5 =
// 2147483643.
TEST(PackedArithmetic, DivideModRemByInteger) {
  Target q;
  ORXPXDDN(pack("-7", 1).data(), 1, 2, q.at(), 0);
  EXPECT_EQ(q.bytes(1), "3D");
  Target q2;
  ORXPXDDN(pack("-7", 1).data(), 1, -2, q2.at(), 0);
  EXPECT_EQ(q2.bytes(1), "3C");
  struct Row {
    bool mod;
    const char *a;
    int pa;
    int32_t m;
    const char *value;
    // The sign is a column of its own because the value text cannot show it for zero: REM(-6, 3)
    // is a zero with sign D, while MOD(-6, 3) is a zero with sign C.
    uint8_t sign;
  } rows[] = {
      {true, "-7", 1, 3, "2", 0xC},
      {true, "7", 1, -3, "1", 0xC},
      {false, "-7", 1, 3, "1", 0xD},
      {false, "-6", 1, 3, "0", 0xD},
      {true, "-6", 1, 3, "0", 0xC},
      {true, "-1000000007", 11, 3, "1", 0xC},
      {true, "-5", 1, INT32_MIN, "2147483643", 0xC},
      {false, "99999999999", 11, 2147483647, "1215752237", 0xC},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(std::string(r.mod ? "MOD(" : "REM(") + r.a + ", " + std::to_string(r.m) + ")");
    Target t;
    (r.mod ? ORXPXDFN : ORXPXDEN)(pack(r.a, r.pa).data(), r.pa, r.m, t.at(), 11);
    EXPECT_EQ(t.bytes(11), hex(pack(r.value, 11, 0, r.sign)));
  }
}

// Divisors longer than the dividend and divisors with many trailing zeros. 7 divided by 123456789
// leaves 7 as the remainder, while MOD of -7 gives 123456789 - 7 = 123456782. A quotient below one
// is stored as a positive zero.
TEST(PackedArithmetic, DecimalDivisorPaths) {
  Target rem;
  ORXPXDED(pack("7", 1).data(), 1, pack("123456789", 9).data(), 9, rem.at(), 9);
  EXPECT_EQ(rem.bytes(9), hex(pack("7", 9)));
  Target mod;
  ORXPXDFD(pack("-7", 1).data(), 1, pack("123456789", 9).data(), 9, mod.at(), 9);
  EXPECT_EQ(mod.bytes(9), hex(pack("123456782", 9)));
  Target quotient;
  ORXPXDDD(pack("1000000000000000", 17).data(), 17, pack("-300000000", 11).data(), 11,
           quotient.at(), 17);
  EXPECT_EQ(quotient.bytes(17), hex(pack("-3333333", 17)));
  Target zero_quotient;
  ORXPXDDD(pack("12345", 5).data(), 5, pack("1000000000", 11).data(), 11, zero_quotient.at(), 5);
  EXPECT_EQ(zero_quotient.bytes(5), "00 00 0C");
}

TEST(PackedArithmetic, OperandsBeyondThirtyEightDigits) {
  // a is 10^44 + 12345 and b is 3 * 10^39 + 7. 33333 * b is 99999 * 10^39 + 233331, so the
  // remainder is 10^39 + 12345 - 233331 = 10^39 - 220986, which ends in 779014.
  std::string a = "1" + std::string(39, '0') + "12345", b = "3" + std::string(38, '0') + "7";
  Bytes q(23, 0xEE), r(23, 0xEE);
  ORXPXDDD(pack(a, 45).data(), 45, pack(b, 41).data(), 41, q.data(), 45);
  EXPECT_EQ(hex(q), hex(pack("33333", 45)));
  ORXPXDED(pack(a, 45).data(), 45, pack(b, 41).data(), 41, r.data(), 45);
  EXPECT_EQ(hex(r), hex(pack("999999999999999999999999999999999779014", 45)));
  // The quotient lies just below 1125 * 10^17. That multiple of the divisor exceeds the dividend's
  // magnitude by 12500000000000000001, so the quotient is one lower, ending in all nines, and the
  // excess is the value MOD must return below.
  std::string nines(61, '9'), eights = std::string(40, '8') + "9";
  Bytes q2(31, 0xEE), r2(31, 0xEE);
  ORXPXDDD(pack("-" + nines, 61).data(), 61, pack(eights, 41).data(), 41, q2.data(), 61);
  EXPECT_EQ(hex(q2), hex(pack("-112499999999999999999", 61)));
  ORXPXDFD(pack("-" + nines, 61).data(), 61, pack(eights, 41).data(), 41, r2.data(), 61);
  // MOD of a negative dividend: |b| - r.
  EXPECT_EQ(hex(r2), hex(pack("12500000000000000001", 61)));
}

TEST(PackedArithmetic, ProductsShortAndLong) {
  Target shortp;
  ORXPXDMD(fromHex("00 12 34 56 7D").data(), 9, pack("1000", 5).data(), 5, shortp.at(), 15);
  EXPECT_EQ(shortp.bytes(15), hex(pack("-1234567000", 15)));
  std::string nines(31, '9');
  Target longp;
  ORXPXDMD(pack(nines, 31).data(), 31, pack("-" + nines, 31).data(), 31, longp.at(), 62);
  // (10^31 - 1)^2 = 10^62 - 2 * 10^31 + 1, which is thirty nines, an 8, thirty zeros and a 1: 62
  // digits, as many as the result field holds.
  std::string expected = std::string(30, '9') + "8" + std::string(30, '0') + "1";
  EXPECT_EQ(longp.bytes(62), hex(pack("-" + expected, 62)));
  EXPECT_TRUE(longp.guards_intact(62));
}

// The target must not be written when the divisor is zero, so one Target serves all three calls
// and buffer[8], the first byte of the field, must still be 0xAA. A long zero and a negative zero
// count as zero divisors too.
TEST(PackedArithmetic, ZeroDivideLeavesResult) {
  ResumeAll resume;
  PLI_CONDITION_RECORD *r = ORXPERNG();
  r->code = 0;
  Target t;
  ORXPXDDN(pack("5", 1).data(), 1, 0, t.at(), 1);
  EXPECT_EQ(r->code, PLI_ZERODIVIDE);
  EXPECT_EQ(t.buffer[8], 0xAA);
  r->code = 0;
  ORXPXDDD(pack("5", 1).data(), 1, pack("0", 15).data(), 15, t.at(), 1);
  EXPECT_EQ(r->code, PLI_ZERODIVIDE);
  EXPECT_EQ(t.buffer[8], 0xAA);
  r->code = 0;
  ORXPXDFD(pack("5", 1).data(), 1, pack("-0", 31).data(), 31, t.at(), 1);
  EXPECT_EQ(r->code, PLI_ZERODIVIDE);
  EXPECT_EQ(t.buffer[8], 0xAA);
}

// A zero has sign 0 whatever its sign nibble; otherwise B and D mean negative. The two 31-digit
// rows have their only nonzero digit at the far right or far left, so a zero test that skips
// either end fails.
TEST(DecimalBuiltins, SignMinMax) {
  struct SignRow {
    const char *field;
    int p;
    int sign;
  } signs[] = {{"0C", 1, 0},
               {"0D", 1, 0},
               {"0F", 1, 0},
               {"1D", 1, -1},
               {"1B", 1, -1},
               {"1A", 1, 1},
               {"00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 1C", 31, 1},
               {"10 00 00 00 00 00 00 00 00 00 00 00 00 00 00 0D", 31, -1}};
  for (const SignRow &s : signs)
    EXPECT_EQ(ORXPMPSI(fromHex(s.field).data(), s.p), s.sign) << s.field;
  // Where the values are equal but the sign nibbles differ, MIN gives x and MAX gives y, with the
  // nibble unchanged: 5C and 5F give 5C and 5F. 0D and 0C follow the same pattern.
  struct MinMaxRow {
    const char *x, *y, *min, *max;
  } rows[] = {{"0D", "0C", "0D", "0C"}, {"5C", "5F", "5C", "5F"}, {"3D", "2D", "3D", "2D"},
              {"3C", "2C", "2C", "3C"}, {"1D", "9C", "1D", "9C"}, {"7C", "7C", "7C", "7C"}};
  for (const MinMaxRow &r : rows) {
    uint8_t out[4];
    std::memset(out, 0xAA, sizeof out);
    ORXPMPMN(fromHex(r.x).data(), fromHex(r.y).data(), out, 1);
    EXPECT_EQ(hex(out, 1), r.min) << "MIN(" << r.x << ", " << r.y << ")";
    EXPECT_EQ(out[1], 0xAA);
    ORXPMPMX(fromHex(r.x).data(), fromHex(r.y).data(), out, 1);
    EXPECT_EQ(hex(out, 1), r.max) << "MAX(" << r.x << ", " << r.y << ")";
  }
}

TEST(Translation, RoundTripPermutationAndKnownBytes) {
  uint8_t all[256], ebcdic[256], back[256];
  for (int i = 0; i < 256; ++i)
    all[i] = static_cast<uint8_t>(i);
  pliAsciiToEbcdic(ebcdic, all, 256);
  pliEbcdicToAscii(back, ebcdic, 256);
  EXPECT_EQ(0, std::memcmp(all, back, 256));
  // 256 different inputs that reach all 256 output values make the table one to one, so no two
  // characters share an EBCDIC code.
  bool seen[256] = {};
  for (uint8_t b : ebcdic)
    seen[b] = true;
  for (int i = 0; i < 256; ++i)
    EXPECT_TRUE(seen[i]) << "EBCDIC byte " << i << " is not produced";
  uint8_t out[5];
  pliAsciiToEbcdic(out, "0Aa $", 5);
  EXPECT_EQ(hex(out, 5), "F0 C1 81 40 5B");
  char text[5];
  pliEbcdicToAscii(text, fromHex("F0 4E 60 4B 6B").data(), 5);
  EXPECT_EQ(std::string(text, 5), "0+-.,");
  uint8_t untouched[2] = {0x11, 0x22};
  // A length of zero or less must leave the target alone; the later case with the same source and
  // target shows that translation may also be done in place.
  pliAsciiToEbcdic(untouched, "AB", 0);
  pliAsciiToEbcdic(untouched, "AB", -3);
  EXPECT_EQ(hex(untouched, 2), "11 22");
  char in_place[] = "Hello";
  pliAsciiToEbcdic(in_place, in_place, 5);
  EXPECT_EQ(hex(in_place, 5), "C8 85 93 93 96");
}

TEST(BlockCopy, MoveOverlapsAndCopy) {
  uint8_t area[32];
  for (int i = 0; i < 32; ++i)
    area[i] = static_cast<uint8_t>(i);
  uint8_t original[20];
  std::memcpy(original, area, 20);
  // The target starts one byte after the source, so a plain copy from low to high addresses would
  // spread the first byte over the whole range. The saved original is needed for the check because
  // the move overwrites the area. Bytes 1 to 20 change; bytes 0 and 21 must not.
  pliBlockMove(area + 1, area, 20);
  EXPECT_EQ(0, std::memcmp(area + 1, original, 20));
  EXPECT_EQ(area[0], 0);
  EXPECT_EQ(area[21], 21);
  pliBlockMove(area, area + 1, 0);
  EXPECT_EQ(area[0], 0);
  uint8_t target[9] = {};
  pliBlockCopy(target, "abcdefgh", 8);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(target), 8), "abcdefgh");
  EXPECT_EQ(target[8], 0);
}

} // namespace
