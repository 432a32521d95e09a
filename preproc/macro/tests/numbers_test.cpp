// Numeric literals and number formatting.
#include "driver_run_fixture.hpp"
#include "macro_numbers.h"

#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <cstdio>
#include <random>

namespace {

using pp::macro::test::DriverRunFixture;

// Drives the number conversion routines directly, without a whole macro run. Input and results of
// the cv_ routines travel through the same state_ fields, so a test loads the fields, makes the
// call and reads them back before the next one. Tables of literals hold the expected values, and
// the last test checks seeded random values against std::from_chars and snprintf.
class Numbers : public DriverRunFixture {
protected:
  // {value, width, error} after ZAMKCVB on text.
  std::tuple<int32_t, int16_t, int16_t> literal(std::string text, bool decimal_mode) {
    // Limit and mode flag change together: "100000" is one over the decimal limit and fails there,
    // but is accepted in binary mode.
    state_.fixed_limit = decimal_mode ? 99999 : 2147483647;
    state_.fixed_decimal = decimal_mode;
    // cv_field points into the by-value parameter, so the buffer lives until the return; what goes
    // back to the caller is three plain numbers.
    state_.cv_field = text.data();
    state_.cv_width = static_cast<int16_t>(text.size());
    // No case expects -99, so a routine that leaves cv_value unset shows up as a mismatch.
    state_.cv_value = -99;
    state_.cv_error = 0;
    ZAMKCVB();
    return {state_.cv_value, state_.cv_width, state_.cv_error};
  }
};

TEST_F(Numbers, LiteralsInBothModes) {
  // The two value columns count only where their ok flag is true; the zeros in rejected rows are
  // fillers. 2047M is 2146435072 and fits in 31 bits, while 2048M is 2147483648 and does not.
  struct Case {
    const char *text;
    bool ok_decimal;
    int32_t decimal_value;
    bool ok_binary;
    int32_t binary_value;
  } cases[] = {
      {"0007", true, 7, true, 7},
      {"1k", true, 1024, true, 1024},
      {"1K", true, 1024, true, 1024},
      {"123456789X", false, 0, false, 0},
      {"12A", false, 0, false, 0},
      {"2048M", false, 0, false, 0},
      {"2097152K", false, 0, false, 0},
      {"2G", false, 0, false, 0},
      {"99999", true, 99999, true, 99999},
      {"100000", false, 0, true, 100000},
      {"2147483647", false, 0, true, 2147483647},
      {"2147483648", false, 0, false, 0},
      {"2047M", false, 0, true, 2047 * 1048576},
      {"2097151K", false, 0, true, 2097151 * 1024},
      {"1G", false, 0, true, 1073741824},
      {"7FFFFFFFX", false, 0, true, 2147483647},
      {"ffx", true, 255, true, 255},
      {"X", true, 0, true, 0},
      {"FFFFFFFFX", true, -1, true, -1},
      {"80000000X", false, 0, false, 0},
      {"12 3", false, 0, false, 0},
      {"1.5", false, 0, false, 0},
  };
  for (const auto &c : cases) {
    for (bool decimal_mode : {true, false}) {
      const auto [value, width, error] = literal(c.text, decimal_mode);
      const bool ok = decimal_mode ? c.ok_decimal : c.ok_binary;
      EXPECT_EQ(error, ok ? 0 : CV_INVALID) << c.text << " decimal=" << decimal_mode;
      if (ok) {
        EXPECT_EQ(value, decimal_mode ? c.decimal_value : c.binary_value) << c.text;
      }
    }
  }
}

TEST_F(Numbers, ZerosGiveLengthOneAndOverLimitClears) {
  // cv_width is an output too: "000" goes in with width 3 and comes back with width 1.
  for (const char *text : {"0", "000"}) {
    const auto [value, width, error] = literal(text, true);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(width, 1);
    EXPECT_EQ(error, 0);
  }
  // A rejected literal still overwrites the fields: the -99 becomes 0 and the width drops from 6
  // to 1.
  const auto [value, width, error] = literal("100000", true);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(width, 1);
  EXPECT_EQ(error, CV_INVALID);
}

TEST_F(Numbers, CharacterLiteralSuffixes) {
  struct Case {
    const char *text;
    char suffix;
    std::string result;
    std::vector<int32_t> messages;
  } cases[] = {
      {"414243", 'X', "ABC", {}}, {"4142F", 'X', std::string("AB\xF0", 3), {8609}},
      {"4G", 'X', "", {8610}},    {"4G1", 'X', "", {8610, 8609}},
      {"414", 'x', "A@", {8609}}, {"41Z", 'X', "", {8609, 8610}},
      {"0110", 'B', "0110", {}},  {"012", 'b', "", {8765}},
      {"", 'X', "", {}},
  };
  for (const auto &c : cases) {
    // Messages pile up in the fixture, so they are cleared to tie the list below to one case.
    clearMessages();
    std::string text = c.text;
    auto length = static_cast<int32_t>(text.size());
    // Text and length are both rewritten in place: "414243" with length 6 becomes "ABC" with
    // length 3. A lone last digit fills the high half of its byte, so "414" gives 41 and 40, "A@".
    ZAMKHTC(text.data(), &length, c.suffix);
    EXPECT_EQ(text.substr(0, static_cast<size_t>(length)), c.result) << c.text;
    std::vector<int32_t> numbers;
    for (const auto &m : messages()) {
      numbers.push_back(m.number);
      EXPECT_EQ(m.severity4, 8);
      EXPECT_TRUE(m.inserts.empty());
    }
    // Comparing whole vectors checks order as well: "4G1" gives 8610 then 8609, "41Z" the reverse.
    EXPECT_EQ(numbers, c.messages) << c.text;
  }
}

TEST_F(Numbers, DecimalIntoField) {
  struct Case {
    int32_t value;
    int16_t width;
    bool zero;
    const char *field;
  } cases[] = {
      {-5, 5, false, "   -5"},
      {-5, 5, true, "-0005"},
      {123456, 5, false, "123456"},
      {42, 8, false, "      42"},
      {0, 1, false, "0"},
      {42, 4, true, "0042"},
      {-2147483647 - 1, 3, false, "-2147483648"},
  };
  for (const auto &c : cases) {
    char field[32];
    // The filler makes a write past the reported width visible. The longest result, -2147483648,
    // takes 11 of the 32 bytes.
    std::memset(field, '#', sizeof field);
    state_.cv_value = c.value;
    state_.cv_field = field;
    state_.cv_width = c.width;
    state_.cv_zero_fill = c.zero;
    // The width is a minimum: 123456 in width 5 is not cut, and cv_width comes back as 6.
    ZAMKCVD();
    EXPECT_EQ(std::string(field, static_cast<size_t>(state_.cv_width)), c.field) << c.value;
    EXPECT_EQ(field[state_.cv_width], '#');
    // The call resets the zero-fill flag, so it has to be set again for each field that wants it.
    EXPECT_EQ(state_.cv_zero_fill, 0);
  }
}

TEST_F(Numbers, AnyBaseAndHexPairs) {
  // The longest output is the magnitude of INT32_MIN in base 2, 32 digits.
  char out[40];
  EXPECT_EQ(std::string(out, ZAMKLTOA(255, out, 16)), "FF");
  EXPECT_EQ(std::string(out, ZAMKLTOA(-255, out, 10)), "-255");
  // A minus sign appears in base 10 only; other bases give the digits of the magnitude.
  EXPECT_EQ(std::string(out, ZAMKLTOA(-255, out, 16)), "FF");
  EXPECT_EQ(std::string(out, ZAMKLTOA(0, out, 2)), "0");

  std::mt19937 random(20261216);
  std::uniform_int_distribution<int32_t> any(INT32_MIN, INT32_MAX);
  for (int i = 0; i < 10000; ++i) {
    // The first three rounds force zero and both ends of the range, which random draws would
    // hardly hit.
    const int32_t value = i < 3 ? std::array<int32_t, 3>{0, INT32_MIN, INT32_MAX}[i] : any(random);
    for (int base = 2; base <= 16; ++base) {
      const int32_t n = ZAMKLTOA(value, out, base);
      if (base == 10) {
        int64_t back = 0;
        const auto [ptr, ec] = std::from_chars(out, out + n, back, base);
        ASSERT_TRUE(ec == std::errc() && ptr == out + n);
        ASSERT_EQ(back, value);
      } else {
        uint64_t back = 0;
        const auto [ptr, ec] = std::from_chars(out, out + n, back, base);
        ASSERT_TRUE(ec == std::errc() && ptr == out + n) << std::string(out, n);
        // Widened before negation, because 2147483648, the magnitude of INT32_MIN, does not fit in
        // int32_t.
        ASSERT_EQ(back, value < 0 ? -int64_t{value} : int64_t{value}) << base;
        // from_chars reads letters of either case, so lowercase digits need a check of their own.
        for (int k = 0; k < n; ++k)
          ASSERT_FALSE(out[k] >= 'a' && out[k] <= 'f');
      }
    }
    uint8_t bytes[4];
    // Both sides work on the bytes in memory order, so the comparison holds on either endianness.
    std::memcpy(bytes, &value, 4);
    char hex[9];
    ZAMKCVH(bytes, hex, 4);
    char expected[9];
    std::snprintf(expected, sizeof expected, "%02X%02X%02X%02X", bytes[0], bytes[1], bytes[2],
                  bytes[3]);
    // Eight characters are compared, so ZAMKCVH need not write a terminator.
    ASSERT_EQ(std::string(hex, 8), std::string(expected, 8));
  }
}

} // namespace
