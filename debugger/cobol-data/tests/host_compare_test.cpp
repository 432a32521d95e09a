// Host comparisons: one table of cases run against all three exports, refusals,
// message 36 and the digits beyond 18.
#include "host_operands.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace cobtest;

namespace {

// Runs operand pairs through the equal, less and greater exports and checks the answers, the
// return codes and the messages written on the way. The tests share the message capture of the
// runtime: the fixture clears it and switches it on before each test and clears it again
// afterwards, so what messages() returns builds up within a test unless that test resets it. Most
// pairs go through compareHost, which gathers three answers and three return codes from one call.
// The refusal test calls the exports directly, because it needs to choose what the result fields
// hold beforehand.
class HostCompareTest : public ::testing::Test {
protected:
  void SetUp() override {
    qtrTestReset();
    qtrTestCaptureMessages(1);
  }
  void TearDown() override { qtrTestReset(); }
};

// Works on a copy and replaces byte 17, the last of an 18-digit zoned number, which carries both
// the final digit and the sign. The operand must have at least 18 bytes. Ending 0xD3 on 123 makes
// it -123.
Operand withEnding(Operand o, unsigned char last) {
  o.bytes[17] = last;
  return o;
}

// The three answers are listed separately because they need not exclude one another: with a NaN
// the table expects equal 0 but less and greater both 1.
struct CompareCase {
  const char *what;
  Operand first, second;
  int eq, lt, gt;
};

// The same 64 bits read as -1 when signed and as 2^64 - 1 when unsigned, which is what the scale 0
// rows turn on.
constexpr uint64_t kCompareAllOnes = ~uint64_t{0};

TEST_F(HostCompareTest, RelationsOverEveryKindOfSecondOperand) {
  // Only the 15 leading zeros change, from host digits to 0x30, while the last three bytes still
  // spell 123. The row expects equality, so the upper half of a leading byte must not count.
  Operand padded30 = hostZoned(123);
  for (size_t i = 0; i < 15; ++i)
    padded30.bytes[i] = 0x30;
  // A zero with a negative sign; it has to equal 0.0 and not fall below it.
  const Operand negativeZero = withEnding(hostZoned(0), 0xD0);
  // Sign endings B and D make a zoned number negative, while A, C, E and F leave it positive. In
  // the scale 0 binary rows the first operand's type decides how all ones is read: signed 1 is
  // greater than it, as it counts as -1, but unsigned 1 is less.
  const CompareCase cases[] = {
      {"123 against +123", unsignedBinary(123), withEnding(hostZoned(123), 0xC3), 1, 0, 0},
      {"ending F3", unsignedBinary(123), withEnding(hostZoned(123), 0xF3), 1, 0, 0},
      {"ending A3", unsignedBinary(123), withEnding(hostZoned(123), 0xA3), 1, 0, 0},
      {"ending E3", unsignedBinary(123), withEnding(hostZoned(123), 0xE3), 1, 0, 0},
      {"0 against D3", unsignedBinary(0), withEnding(hostZoned(123), 0xD3), 0, 0, 1},
      {"0 against B3", signedBinary(0), withEnding(hostZoned(123), 0xB3), 0, 0, 1},
      {"0x30 padding", signedBinary(123), padded30, 1, 0, 0},
      {"5 against 5.00", signedBinary(5), hostZoned(500, 2), 1, 0, 0},
      {"12 against 12.000", unsignedBinary(12), hostZoned(12000, 3), 1, 0, 0},
      {"-1 against zoned 0", signedBinary(-1), hostZoned(0, 4), 0, 1, 0},
      {"-1 against unsigned 0", signedBinary(-1), hostUnsigned(0, 3), 0, 1, 0},
      {"-1 against signed 0", signedBinary(-1), hostSigned(0), 0, 1, 0},
      {"zoned -1 against unsigned 0", zoned(-1), hostUnsigned(0), 0, 1, 0},
      {"0.5 against 0.5", longFloat(0.5), hostZoned(5, 1), 1, 0, 0},
      {"0.0 against -0", longFloat(0.0), negativeZero, 1, 0, 0},
      {"zoned 12 against 12", zoned(12), hostZoned(12), 1, 0, 0},
      {"zoned 12 against 12.5", zoned(12), hostZoned(125, 1), 0, 1, 0},
      {"0.1f against 0.1", shortFloat(0.1f), hostZoned(1, 1), 0, 0, 1},
      {"NaN against zoned", longFloat(NAN), hostZoned(1), 0, 1, 1},
      // Binary second operands.
      {"signed -1 against all ones", signedBinary(-1), hostUnsigned(kCompareAllOnes), 1, 0, 0},
      {"unsigned 1 against all ones", unsignedBinary(1), hostUnsigned(kCompareAllOnes), 0, 1, 0},
      {"signed 1 against all ones", signedBinary(1), hostUnsigned(kCompareAllOnes), 0, 0, 1},
      {"all ones against signed -1", unsignedBinary(kCompareAllOnes), hostSigned(-1), 1, 0, 0},
      {"2^53 against 2^53+1", longFloat(9007199254740992.0), hostUnsigned(9007199254740993ull), 1,
       0, 0},
      {"0.1f against 1 at 1101", shortFloat(0.1f), hostUnsigned(1, 1), 0, 0, 1},
      {"NaN against binary", longFloat(NAN), hostSigned(1, 1), 0, 1, 1},
      {"999999999999 at 118", unsignedBinary(999999999999), hostUnsigned(0, 18), 0, 0, 1},
      {"zoned 7 against 7 at 0", zoned(7), hostSigned(7), 1, 0, 0},
      {"zoned 7 against 8 at 0", zoned(7), hostUnsigned(8), 0, 1, 0},
      {"-5 against -5.0", signedBinary(-5), hostSigned(-50, 1), 1, 0, 0},
      // Hexadecimal floats.
      {"41100000 against 150", signedBinary(1), hostBytes({0x41, 0x10, 0, 0}, 1020), 1, 0, 0},
      {"41100000 against 50", zoned(1), hostBytes({0x41, 0x10, 0, 0}, 1020), 1, 0, 0},
      {"41100000 against 1.0f", shortFloat(1.0f), hostBytes({0x41, 0x10, 0, 0}, 1020), 1, 0, 0},
      {"41100000 against 100", unsignedBinary(2), hostBytes({0x41, 0x10, 0, 0}, 1020), 0, 0, 1},
      {"0.1 long against 0.1f", shortFloat(0.1f),
       hostBytes({0x40, 0x19, 0x99, 0x99, 0x99, 0x99, 0x99, 0x9A}, 1030), 0, 0, 1},
      {"0.1 long against 0.1", longFloat(0.1),
       hostBytes({0x40, 0x19, 0x99, 0x99, 0x99, 0x99, 0x99, 0x9A}, 1030), 1, 0, 0},
      {"1.5 short against 1.5f", shortFloat(1.5f), hostBytes({0x41, 0x18, 0, 0}, 1020), 1, 0, 0},
      {"NaN against hex", longFloat(NAN), hostBytes({0x41, 0x10, 0, 0}, 1020), 0, 1, 1},
      // Texts.
      {"ABC against ABC  ", text("ABC"), hostText("ABC  "), 1, 0, 0},
      {"ABC against ABCD", text("ABC"), hostText("ABCD"), 0, 1, 0},
      {"AB   against AB", text("AB  "), hostText("AB"), 1, 0, 0},
      {"ab against AB", text("ab"), hostText("AB"), 0, 0, 1},
      {"two empty texts", text("", 1, 0), hostText(""), 1, 0, 0},
      {"CD from ABCDE", text("ABCDE", 3, 2), hostText("CD"), 1, 0, 0},
      {"CD against CE", text("ABCDE", 3, 2), hostText("CE"), 0, 1, 0},
      {"1015 as 1010", text("AB"), hostText("AB", 1015), 1, 0, 0},
      {"11010 as 1010", text("AB"), hostText("AB", 11010), 1, 0, 0},
      {"990 as 1010", text("AB"), hostText("AB", 990), 1, 0, 0},
      {"990 as 1010, less", text("AA"), hostText("AB", 990), 0, 1, 0},
  };
  // The float rows depend on rounding. 0.1f widens to about 0.1000000015 and so lies above 0.1,
  // while 2^53 + 1 has no double of its own, rounds to 2^53 and compares equal. Hexadecimal
  // 41100000 has exponent 0x41 - 64 = 1 and fraction 1/16, which gives 1.
  for (const CompareCase &c : cases) {
    SCOPED_TRACE(c.what);
    const Answers a = compareHost(c.first, c.second);
    EXPECT_EQ(a.rcEq, 0);
    EXPECT_EQ(a.rcLt, 0);
    EXPECT_EQ(a.rcGt, 0);
    EXPECT_EQ(a.eq, c.eq);
    EXPECT_EQ(a.lt, c.lt);
    EXPECT_EQ(a.gt, c.gt);
  }
  // No row may lose digits. The tightest is 999999999999 at scale 18, which aligns to a number
  // just under 10^30.
  EXPECT_TRUE(messages().empty());
}

TEST_F(HostCompareTest, RefusalsClearTheResultWithTheirCodes) {
  struct Refusal {
    const char *what;
    Operand first, second;
    uint16_t rc;
  };
  // Code 1 goes with pairs whose types do not mix, code 2 with second codes that are not accepted
  // at all. 1169 would be a signed binary at scale 19, one past the highest scale used here.
  const Refusal cases[] = {
      {"15 against 1010", text("A", 1, 1, COBT_ALPHANUMERIC_JUST), hostText("A"), 1},
      {"52 against 1050", zoned(1, 2), hostZoned(1), 1},
      {"10 against 1020", text("A"), hostBytes({0x41, 0x10, 0, 0}, 1020), 1},
      {"10 against 1050", text("A"), hostZoned(1), 1},
      {"10 against 1100", text("A"), hostUnsigned(1), 1},
      {"20 against 1010", shortFloat(1), hostText("A"), 1},
      {"101 against 1150", unsignedBinary(1, 1), hostSigned(1), 1},
      {"1200", zoned(1), withCode(hostZoned(1), 1200), 2},
      {"1000", zoned(1), withCode(hostZoned(1), 1000), 2},
      {"1017 with 12", withCode(zoned(1), 12), withCode(hostZoned(1), 1017), 2},
      {"1218", zoned(1), withCode(hostZoned(1), 1218), 2},
      {"1169", zoned(1), withCode(hostZoned(1), 1169), 2},
  };
  for (const Refusal &c : cases) {
    SCOPED_TRACE(c.what);
    Answers a{};
    // The results start at 1, so the zero sum below shows that each export cleared its result as
    // well as returning an error.
    a.eq = a.lt = a.gt = 1;
    a.rcEq =
        QTRGCHEQ(&c.first.desc, c.first.bytes.data(), &c.second.desc, c.second.bytes.data(), &a.eq);
    a.rcLt =
        QTRGCHLT(&c.first.desc, c.first.bytes.data(), &c.second.desc, c.second.bytes.data(), &a.lt);
    a.rcGt =
        QTRGCHGT(&c.first.desc, c.first.bytes.data(), &c.second.desc, c.second.bytes.data(), &a.gt);
    EXPECT_EQ(a.rcEq, c.rc);
    EXPECT_EQ(a.rcLt, c.rc);
    EXPECT_EQ(a.rcGt, c.rc);
    EXPECT_EQ(a.eq + a.lt + a.gt, 0);
  }
}

TEST_F(HostCompareTest, NativeComparisonsHandHostCodesOverForTheRealAnswer) {
  // -4200 at scale 2 is -42.00, so the two are equal only if both the scale and the host sign are
  // honoured.
  const Operand first = signedBinary(-42);
  const Operand second = hostZoned(-4200, 2);
  const Answers a = compare(first, second);
  EXPECT_EQ(a.rcEq + a.rcLt + a.rcGt, 0);
  EXPECT_EQ(a.eq, 1);
  EXPECT_EQ(a.lt, 0);
  EXPECT_EQ(a.gt, 0);
}

// Returns 1 for n of zero or less. The 128-bit result has room up to 10^38, far beyond the 10^17
// needed here.
__int128 compareTenTo(int n) {
  __int128 p = 1;
  while (n-- > 0)
    p *= 10;
  return p;
}

// Message 36 where the digits of a binary first operand do not fit the
// alignment; the sites are data.
TEST_F(HostCompareTest, LostDigitsWriteMessage36OnceAndStillAnswerTruly) {
  // base selects which kind of second operand is built, and siteAt13 is the number expected in the
  // message at scale 13 with first code 100; the other sites are reckoned from it.
  struct Family {
    const char *kind;
    int base;
    int siteAt13;
  };
  const Family families[] = {
      {"zoned", 1050, 922}, {"unsigned", 1100, 1398}, {"signed", 1150, 1874}};
  const char *names[] = {"QTRGCHEQ", "QTRGCHLT", "QTRGCHGT"};
  for (const Family &f : families) {
    for (int s = 13; s <= 18; ++s) {
      for (uint16_t code1 : {100, 150}) {
        SCOPED_TRACE(std::string(f.kind) + " s=" + std::to_string(s) + " code " +
                     std::to_string(code1));
        // The smallest value that does not fit: aligning multiplies it by 10^s and gives 10^30,
        // which has 31 digits. At s = 13 it is 10^17, at s = 18 it is 10^12.
        const auto big = static_cast<int64_t>(compareTenTo(30 - s));
        const Operand first =
            code1 == 100 ? unsignedBinary(static_cast<uint64_t>(big)) : signedBinary(big);
        Operand second = f.base == 1050 ? hostZoned(0, s)
                                        : (f.base == 1100 ? hostUnsigned(0, s) : hostSigned(0, s));
        // Starts each combination with an empty list, so that the count of three below belongs to
        // a single compareHost call.
        qtrTestReset();
        qtrTestCaptureMessages(1);
        const Answers a = compareHost(first, second);
        // The second operand is zero, so greater is the true answer even though the aligned first
        // operand has lost its leading digit.
        EXPECT_EQ(a.eq, 0);
        EXPECT_EQ(a.lt, 0);
        EXPECT_EQ(a.gt, 1);
        const auto all = messages();
        // One message from each export, in the order equal, less, greater; the loop below matches
        // names[i] by that order. The assertion stops the test before it could index a shorter
        // list.
        ASSERT_EQ(all.size(), 3u);
        // Sites lie 25 apart per scale, and first code 150 adds 4. Zoned at s = 15 with code 150
        // gives 922 + 50 + 4 = 976.
        const int site = f.siteAt13 + 25 * (s - 13) + (code1 == 150 ? 4 : 0);
        for (size_t i = 0; i < 3; ++i) {
          EXPECT_EQ(all[i].number, 36);
          EXPECT_EQ(all[i].word, 0);
          EXPECT_STREQ(all[i].inserts[0].text, names[i]);
          EXPECT_EQ(all[i].inserts[1].kind, QTR_INSERT_NUMBER);
          EXPECT_EQ(all[i].inserts[1].number, site);
        }
        // One less fits: no message, and the answer is exact.
        qtrTestReset();
        qtrTestCaptureMessages(1);
        // Taking one off big aligns to 10^30 - 10^s, which has 30 digits.
        const Operand fits =
            code1 == 100 ? unsignedBinary(static_cast<uint64_t>(big - 1)) : signedBinary(big - 1);
        const Answers b = compareHost(fits, second);
        EXPECT_EQ(b.gt, 1);
        EXPECT_TRUE(messages().empty());
        // A negative first operand is below every second operand.
        if (code1 == 150) {
          const Answers n = compareHost(signedBinary(-big), second);
          EXPECT_EQ(n.lt, 1);
          EXPECT_EQ(n.eq + n.gt, 0);
        }
      }
    }
  }
}

TEST_F(HostCompareTest, NoMessageBelowScale13OrForAZonedFirstOperand) {
  const auto big = static_cast<int64_t>(compareTenTo(17));
  // 10^17 at scale 12 aligns to 10^29, exactly 30 digits, so nothing is lost.
  const Answers low = compareHost(signedBinary(big), hostZoned(0, 12));
  EXPECT_EQ(low.gt, 1);
  // The same value at scale 13 needs 31 digits, and the next pair at scale 18 needs 36, yet a
  // zoned first operand must still be answered correctly without a message.
  const Answers z = compareHost(zoned(big), hostZoned(0, 13));
  EXPECT_EQ(z.eq, 0);
  EXPECT_EQ(z.gt, 1);
  const Answers zb = compareHost(zoned(big), hostSigned(0, 18));
  EXPECT_EQ(zb.gt, 1);
  EXPECT_TRUE(messages().empty());
  // Site 922: 10^17 against zoned 0 at scale 13.
  const Answers a = compareHost(unsignedBinary(static_cast<uint64_t>(big)), hostZoned(0, 13));
  EXPECT_EQ(a.eq, 0);
  EXPECT_EQ(a.gt, 1);
  ASSERT_EQ(messages().size(), 3u);
  EXPECT_EQ(messages()[0].inserts[1].number, 922);
}

TEST_F(HostCompareTest, NineteenAndTwentyDigitBinariesCompareExactly) {
  const Answers a = compareHost(signedBinary(0), withCode(hostSigned(0), 1152));
  EXPECT_EQ(a.eq, 1);
  // 2^64 - 1 (code 100) against 0 at 1152.
  const Answers b = compareHost(unsignedBinary(kCompareAllOnes), hostSigned(0, 2));
  EXPECT_EQ(b.gt, 1);
  EXPECT_EQ(b.eq + b.lt, 0);
  // Host unsigned 2^64 - 1 at 1102 against zoned 1.
  const Answers c = compareHost(zoned(1), hostUnsigned(kCompareAllOnes, 2));
  EXPECT_EQ(c.lt, 1);
  EXPECT_EQ(c.eq + c.gt, 0);
  // Two values that agree in their low 18 digits only.
  const Answers d = compareHost(unsignedBinary(1000000000000000005ull), hostSigned(5));
  EXPECT_EQ(d.gt, 1);
  // At scale 1 the second operand is -100000000000000000.5, well below 5.
  const Answers e = compareHost(zoned(5), hostSigned(-1000000000000000005ll, 1));
  EXPECT_EQ(e.gt, 1);
  // A negative 19-digit value against 0.5; the sign must survive although the second operand is
  // unsigned.
  const Answers f = compareHost(signedBinary(-1000000000000000005ll), hostUnsigned(5, 1));
  EXPECT_EQ(f.lt, 1);
}

} // namespace
