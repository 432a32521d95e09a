// Decimal columns: zoned, unsigned binary, signed binary and packed second
// operands.
#include "operands.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace cobtest;

namespace {

using Int128 = __int128;

// Compares integer, text-digit and floating first operands with scaled decimal second operands and
// checks the answers against exact 128-bit arithmetic. first and second build operands from a type
// code and an integer, compare runs the equal, less and greater routines, and triple joins their
// answers into a string that expected can also produce from two integers. The fixture resets the
// library state and captures messages, since several tests check which messages were written as
// well as the relation.
class DecimalTest : public ::testing::Test {
protected:
  void SetUp() override {
    qtrTestReset();
    qtrTestCaptureMessages(1);
  }
  void TearDown() override { qtrTestReset(); }
};

// A count of zero or below gives 1. Int128 holds powers up to 10^38, and the largest product
// formed here, a 20-digit value times 10^18, stays below that.
Int128 tenTo(int n) {
  Int128 p = 1;
  while (n-- > 0)
    p *= 10;
  return p;
}

// A second operand of column BASE (50, 100, 150, 200) holding the integer N at
// SCALE.
Operand second(int base, Int128 n, int scale) {
  // The value is N / 10^scale: second(COBT_PACKED, 12345, 2) is 123.45. The binary columns narrow
  // N to 64 bits, so callers must bring it into range first or the operand holds another number.
  switch (base) {
  case COBT_ZONED:
    return zoned(n, scale);
  case COBT_BINARY_UNSIGNED:
    return unsignedBinary(static_cast<uint64_t>(n), scale);
  case COBT_BINARY_SIGNED:
    return signedBinary(static_cast<int64_t>(n), scale);
  default:
    return packed(n, scale);
  }
}

// Takes no scale, so these operands are whole numbers. A code other than the two binary ones gives
// a zoned operand.
Operand first(int code, Int128 v) {
  switch (code) {
  case COBT_BINARY_UNSIGNED:
    return unsignedBinary(static_cast<uint64_t>(v));
  case COBT_BINARY_SIGNED:
    return signedBinary(static_cast<int64_t>(v));
  default:
    return zoned(v);
  }
}

// The digits stand for equal, less and greater, so "010" means the first operand is smaller. The
// string also shows answers that no ordinary pair gives, such as "011" for NaN.
std::string triple(const Answers &a) {
  return std::to_string(a.eq) + std::to_string(a.lt) + std::to_string(a.gt);
}

std::string expected(Int128 left, Int128 right) {
  return std::string(left == right ? "1" : "0") + (left < right ? "1" : "0") +
         (left > right ? "1" : "0");
}

TEST_F(DecimalTest, NamedCases) {
  struct Case {
    const char *what;
    Operand a, b;
    const char *want;
  };
  // Rows worth knowing: single 0.1 lies slightly above 0.1 and so is greater, while double 0.1
  // equals the decimal once that is converted to double. For the same reason 2^53 + 1 rounds to
  // 2^53 and compares equal. At scale 0 a signed operand on either side makes both sets of 64 bits
  // read as signed, so all bits equal -1 and lie below 0. NaN is unequal yet both less and
  // greater.
  const Case cases[] = {
      {"123 against 123.45", unsignedBinary(123), packed(12345, 2), "010"},
      {"unsigned 5 against 5.00 zoned", unsignedBinary(5), zoned(500, 2), "100"},
      {"signed 5 against 5.00 zoned", signedBinary(5), zoned(500, 2), "100"},
      {"zoned 5 against 5.00 zoned", zoned(5), zoned(500, 2), "100"},
      {"unsigned 5 against 5.00 signed", unsignedBinary(5), signedBinary(500, 2), "100"},
      {"signed 5 against 5.00 signed", signedBinary(5), signedBinary(500, 2), "100"},
      {"zoned 5 against 5.00 signed", zoned(5), signedBinary(500, 2), "100"},
      {"unsigned 5 against 5.00 packed", unsignedBinary(5), packed(500, 2), "100"},
      {"signed 5 against 5.00 packed", signedBinary(5), packed(500, 2), "100"},
      {"zoned 5 against 5.00 packed", zoned(5), packed(500, 2), "100"},
      {"unsigned 5 against 5.00 unsigned", unsignedBinary(5), unsignedBinary(500, 2), "100"},
      {"signed 5 against 5.00 unsigned", signedBinary(5), unsignedBinary(500, 2), "100"},
      {"zoned 5 against 5.00 unsigned", zoned(5), unsignedBinary(500, 2), "100"},
      {"-42 against packed -42", signedBinary(-42), packed(-42), "100"},
      {"42 against packed -42", signedBinary(42), packed(-42), "001"},
      {"unsigned 12 against 12.34", unsignedBinary(12), unsignedBinary(1234, 2), "010"},
      {"unsigned 13 against 12.34", unsignedBinary(13), unsignedBinary(1234, 2), "001"},
      {"zoned 12 against 12.34", zoned(12), unsignedBinary(1234, 2), "010"},
      {"signed -5 against 5.0", signedBinary(-5), unsignedBinary(50, 1), "010"},
      {"signed -1 against -0.5", signedBinary(-1), signedBinary(-5, 1), "010"},
      {"all bits against signed -1", signedBinary(-1), unsignedBinary(~uint64_t{0}), "100"},
      {"unsigned all bits against 0", unsignedBinary(~uint64_t{0}), signedBinary(0), "010"},
      {"unsigned all bits against all bits", unsignedBinary(~uint64_t{0}),
       unsignedBinary(~uint64_t{0}), "100"},
      {"zoned 7 against unsigned 9", zoned(7), unsignedBinary(9), "010"},
      {"zoned 7 against signed 9", zoned(7), signedBinary(9), "010"},
      {"zoned 7 against packed 9", zoned(7), packed(9), "010"},
      {"zoned 7 against zoned 9", zoned(7), zoned(9), "010"},
      {"zoned 9 against unsigned 7", zoned(9), unsignedBinary(7), "001"},
      {"single 0.1 against zoned 0.1", shortFloat(0.1f), zoned(1, 1), "001"},
      {"single 0.1 against unsigned 0.1", shortFloat(0.1f), unsignedBinary(1, 1), "001"},
      {"single 0.1 against signed 0.1", shortFloat(0.1f), signedBinary(1, 1), "001"},
      {"single 0.1 against packed 0.1", shortFloat(0.1f), packed(1, 1), "001"},
      {"double 0.1 against packed 0.1", longFloat(0.1), packed(1, 1), "100"},
      {"double 0.1 against unsigned 0.1", longFloat(0.1), unsignedBinary(1, 1), "100"},
      {"double 2^53 against 2^53+1", longFloat(9007199254740992.0),
       signedBinary((int64_t{1} << 53) + 1), "100"},
      {"double 2^64 against unsigned all bits", longFloat(18446744073709551616.0),
       unsignedBinary(~uint64_t{0}), "100"},
      {"double 123456789012345678 against packed", longFloat(123456789012345678.0),
       packed(123456789012345678), "100"},
      {"NaN against packed", longFloat(std::nan("")), packed(1, 3), "011"},
      {"NaN against unsigned", shortFloat(std::nanf("")), unsignedBinary(1, 18), "011"},
      {"-0.5 against -0.5 signed", longFloat(-0.5), signedBinary(-5, 1), "100"},
      {"zoned -3 against -3.000 packed", zoned(-3), packed(-3000, 3), "100"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const Answers r = compare(c.a, c.b);
    EXPECT_EQ(triple(r), c.want);
    // The sum checks three codes at once; they are unsigned, so it is zero only if each one is.
    EXPECT_EQ(r.rcEq + r.rcLt + r.rcGt, 0);
    EXPECT_TRUE(messages().empty());
  }
}

// Message 36 is written where a binary first operand cannot be aligned within
// 30 digits; the answer is still the true relation.
TEST_F(DecimalTest, Message36SitesAndTrueAnswers) {
  struct Column {
    int base;
    int site;
  };
  // The site is the message number insert for an unsigned first operand at scale 13. Further
  // scales and a signed first operand are offsets from it.
  const Column columns[] = {{COBT_ZONED, 994},
                            {COBT_BINARY_UNSIGNED, 1470},
                            {COBT_BINARY_SIGNED, 1946},
                            {COBT_PACKED, 2422}};
  const char *names[] = {"QTRGCEQ", "QTRGCLT", "QTRGCGT"};
  for (const Column &col : columns) {
    for (int scale = 13; scale <= 18; ++scale) {
      for (int code : {COBT_BINARY_UNSIGNED, COBT_BINARY_SIGNED, COBT_ZONED}) {
        for (int sign : {1, -1}) {
          // An unsigned operand cannot hold a negative limit.
          if (sign < 0 && code == COBT_BINARY_UNSIGNED)
            continue;
          SCOPED_TRACE(std::to_string(col.base + scale) + " first " + std::to_string(code) +
                       (sign < 0 ? " negative" : ""));
          // The smallest magnitude that needs 31 digits once aligned. At scale 13 it is 10^17, and
          // 10^17 times 10^13 is 10^30; at scale 18 it is 10^12.
          const Int128 limit = tenTo(30 - scale) * sign;
          const Operand zero = second(col.base, 0, scale);
          const Operand small = second(col.base, 7, scale);
          qtrTestReset();
          qtrTestCaptureMessages(1);
          const Answers big = compare(first(code, limit), zero);
          EXPECT_EQ(triple(big), expected(limit, 0));
          // 7 at this scale is far smaller in magnitude than the limit, so the relation to zero is
          // also the relation to it.
          EXPECT_EQ(triple(compare(first(code, limit), small)), expected(limit, 0));
          const auto written = messages();
          // A zoned first operand gives the same answers at the limit without writing the message.
          if (code == COBT_ZONED) {
            EXPECT_TRUE(written.empty());
          } else {
            // Each scale adds 25 and a signed first operand adds 4. Signed against a signed column
            // at scale 15 gives 1946 + 4 + 50 = 2000.
            const int site = col.site + (code == COBT_BINARY_SIGNED ? 4 : 0) + 25 * (scale - 13);
            // Two comparisons of three routines each, one message per routine. The loop indexes
            // the list, so a wrong count must end the test here.
            ASSERT_EQ(written.size(), 6u);
            for (size_t i = 0; i < written.size(); ++i) {
              EXPECT_EQ(written[i].number, 36);
              EXPECT_EQ(written[i].word, 0);
              ASSERT_EQ(written[i].inserts[0].kind, QTR_INSERT_TEXT);
              // compare calls equal, less and greater in that order, so the names repeat with a
              // period of three.
              EXPECT_STREQ(written[i].inserts[0].text, names[i % 3]);
              ASSERT_EQ(written[i].inserts[1].kind, QTR_INSERT_NUMBER);
              EXPECT_EQ(written[i].inserts[1].number, site);
              EXPECT_EQ(written[i].inserts[2].kind, QTR_INSERT_NONE);
            }
          }
          // One below the limit aligns within 30 digits: no message.
          qtrTestReset();
          qtrTestCaptureMessages(1);
          // Subtracting the sign moves towards zero for both signs. At scale 13 this leaves 10^17
          // - 1, whose 17 digits and 13 places make exactly 30.
          const Int128 below = limit - sign;
          const Answers fits = compare(first(code, below), second(col.base, 1, scale));
          EXPECT_EQ(triple(fits), expected(below * tenTo(scale), 1));
          EXPECT_TRUE(messages().empty());
        }
      }
    }
    // Scale 12 never writes it, whatever the first operand.
    qtrTestReset();
    qtrTestCaptureMessages(1);
    // 18 nines and 12 decimal places fill exactly 30 digits, so the largest 18-digit value still
    // aligns at this scale.
    const Int128 largest = tenTo(18) - 1;
    for (int code : {COBT_BINARY_UNSIGNED, COBT_BINARY_SIGNED, COBT_ZONED})
      EXPECT_EQ(triple(compare(first(code, largest), second(col.base, 0, 12))), "001");
    EXPECT_TRUE(messages().empty()) << col.base + 12;
  }
}

TEST_F(DecimalTest, HighDigitsLostMendedAtCode63) {
  // 10^17 at scale 13 needs 31 digits; the answer is still "greater".
  const Answers r = compare(unsignedBinary(100000000000000000ull), zoned(0, 13));
  EXPECT_EQ(triple(r), "001");
  const Answers z = compare(zoned(-100000000000000000), zoned(0, 13));
  EXPECT_EQ(triple(z), "010");
}

// Binary values of 19 and 20 digits compare exactly.
TEST_F(DecimalTest, BinaryValuesBeyondEighteenDigits) {
  // 19 digits whose lower 18 amount to 5. A comparison that kept only 18 digits would call this
  // equal to 5 instead of greater.
  const uint64_t big = 1000000000000000005ull;
  EXPECT_EQ(triple(compare(unsignedBinary(big), packed(5))), "001");
  EXPECT_EQ(triple(compare(unsignedBinary(big), zoned(5))), "001");
  EXPECT_EQ(triple(compare(signedBinary(-static_cast<int64_t>(big)), packed(-5, 0))), "010");
  // All 64 bits at scale 1 are 1844674407370955161.5, which is above eighteen nines.
  EXPECT_EQ(triple(compare(zoned(999999999999999999), unsignedBinary(~uint64_t{0}, 1))), "010");
  EXPECT_EQ(triple(compare(zoned(5), signedBinary(-static_cast<int64_t>(big), 0))), "001");
  // 900000000000000001 against 900000000000000001.1 and 900000000000000000.9
  EXPECT_EQ(triple(compare(unsignedBinary(900000000000000001ull),
                           signedBinary(9000000000000000011ll, 1))),
            "010");
  EXPECT_EQ(triple(compare(signedBinary(900000000000000001ll),
                           unsignedBinary(9000000000000000009ull, 1))),
            "001");
}

// Random pairs over every column and scale; the expected answer is the exact
// relation of the scaled values, except where the scale-0 binary pairs read
// their 64 bits the other way on purpose.
TEST_F(DecimalTest, RandomPairsAgainstExactArithmetic) {
  // A fixed seed, so the case number in a failure leads back to the same operands.
  std::mt19937_64 rng(20240917);
  auto draw = [&](int maxDigits, bool allowNegative) -> Int128 {
    // Draws the digit count first, so short values turn up as often as long ones. A count of 0
    // gives 0, since the remainder is then taken by 1.
    const int digits = static_cast<int>(rng() % static_cast<uint64_t>(maxDigits + 1));
    Int128 v = static_cast<Int128>(rng() % static_cast<uint64_t>(tenTo(digits < 19 ? digits : 19)));
    // 10^20 does not fit in 64 bits, so a count of 20 takes a whole random 64-bit value instead.
    if (digits == 20)
      v = static_cast<Int128>(rng());
    if (allowNegative && (rng() & 1))
      v = -v;
    return v;
  };
  auto drawFor = [&](int kind) -> Int128 {
    switch (kind) {
    case COBT_BINARY_UNSIGNED:
      return draw(20, false);
    case COBT_BINARY_SIGNED: {
      Int128 v = draw(19, true);
      // A 19-digit draw can pass the signed 64-bit limit of about 9.22 * 10^18; losing one digit
      // brings it back in range.
      return v > INT64_MAX || v < INT64_MIN ? v / 10 : v;
    }
    default:
      return draw(18, true);
    }
  };
  for (int i = 0; i < 3000; ++i) {
    const int bases[] = {COBT_ZONED, COBT_BINARY_UNSIGNED, COBT_BINARY_SIGNED, COBT_PACKED};
    const int base = bases[rng() % 4];
    const int scale = static_cast<int>(rng() % 19);
    const int firstCodes[] = {COBT_BINARY_UNSIGNED, COBT_BINARY_SIGNED, COBT_ZONED};
    const int code = firstCodes[rng() % 3];
    Int128 a = drawFor(code);
    Int128 n = drawFor(base);
    // Independent draws would hardly ever meet. One case in eight puts N at the aligned first
    // value or one unit to either side, as 499, 500 or 501 for 5 at scale 2.
    if (rng() % 8 == 0)
      n = a * tenTo(scale) + static_cast<Int128>(rng() % 3) - 1; // near or equal
    // Zoned and packed operands are held to 18 digits. The remainder keeps the sign of N.
    if (base != COBT_BINARY_UNSIGNED && base != COBT_BINARY_SIGNED &&
        (n >= tenTo(18) || n <= -tenTo(18)))
      n = n % tenTo(18);
    if (base == COBT_BINARY_UNSIGNED && (n < 0 || n > Int128(UINT64_MAX)))
      n = n < 0 ? -n % Int128(UINT64_MAX) : n % Int128(UINT64_MAX);
    if (base == COBT_BINARY_SIGNED && (n > INT64_MAX || n < INT64_MIN))
      n = n % Int128(INT64_MAX);
    // Taken after the range fixes above, so it describes the operands really passed. Scaling the
    // first value up instead of dividing N keeps the arithmetic exact: 5 at scale 2 becomes 500.
    Int128 left = a * tenTo(scale);
    Int128 right = n;
    // With a signed second operand at scale 0 both sides are read as signed 64-bit values, so an
    // unsigned first operand of 2^64 - 1 counts as -1.
    if (scale == 0 && code != COBT_ZONED && base == COBT_BINARY_SIGNED) {
      left = static_cast<int64_t>(static_cast<uint64_t>(a));
      right = static_cast<int64_t>(static_cast<uint64_t>(n));
    }
    // The mirror case: a signed first operand makes the unsigned second one read as signed. Two
    // unsigned operands keep their full values.
    if (scale == 0 && code == COBT_BINARY_SIGNED && base == COBT_BINARY_UNSIGNED)
      right = static_cast<int64_t>(static_cast<uint64_t>(n));
    qtrTestReset();
    qtrTestCaptureMessages(1);
    const Answers r = compare(first(code, a), second(base, n, scale));
    // Int128 has no stream output, hence the casts in the failure text. They print rounded values,
    // so use the case number to recover exact operands.
    ASSERT_EQ(triple(r), expected(left, right))
        << "case " << i << ": first " << code << " " << static_cast<long double>(a) << " second "
        << base + scale << " " << static_cast<long double>(n);
    ASSERT_EQ(r.rcEq + r.rcLt + r.rcGt, 0);
  }
}

} // namespace
