// Date patterns, VALIDDATE, DAYS, DAYSTODATE and WEEKDAY: the calendar's
// edge cases and seeded dates judged by Python's datetime.
#include "pli_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace plitest;

namespace {

std::vector<int> g_details;

void watch(const void *) {
  PLI_CONDITION_RECORD *r = ORXPERNG();
  EXPECT_EQ(r->code, PLI_ERROR);
  EXPECT_EQ(r->group, 195);
  g_details.push_back(r->subcode);
}

class Dates : public ::testing::Test {
protected:
  void SetUp() override {
    kbrSetSignalWatch(watch);
    kbrSetResumeAll(1);
    g_details.clear();
  }
  void TearDown() override {
    kbrSetResumeAll(0);
    kbrSetSignalWatch(nullptr);
  }
};

PLI_DESCRIPTOR chars(const std::string &s, uint8_t flags = 0) {
  return stringDesc(PLI_FORM_CHAR, static_cast<uint32_t>(s.size()), flags);
}

int valid(const std::string &date, const std::string &pattern) {
  PLI_DESCRIPTOR d = chars(date), p = chars(pattern);
  return ORXPBDV2(date.data(), &d, pattern.data(), &p);
}
int valid3(const std::string &date, const std::string &pattern, int window) {
  PLI_DESCRIPTOR d = chars(date), p = chars(pattern);
  return ORXPBDV3(date.data(), &d, pattern.data(), &p, window);
}
int days(const std::string &date, const std::string &pattern, int window) {
  PLI_DESCRIPTOR d = chars(date), p = chars(pattern);
  return ORXPBDD3(date.data(), &d, pattern.data(), &p, window);
}
std::string toDate(int n, const std::string &pattern, uint8_t flags = 0) {
  PLI_DESCRIPTOR p = chars(pattern);
  std::string out(pattern.size(), '#');
  PLI_DESCRIPTOR t = chars(out, flags);
  ORXPBDC2(n, pattern.data(), &p, out.data(), &t);
  return out;
}

TEST_F(Dates, PatternsAndValidDate) {
  PLI_DESCRIPTOR p = chars("YYYYMmmDD");
  EXPECT_EQ(ORXPBDVP("YYYYMmmDD", &p), 30);
  std::string e(9, '\0');
  pliAsciiToEbcdic(e.data(), "YYYYMmmDD", 9);
  PLI_DESCRIPTOR pe = chars(e, PLI_STR_EBCDIC);
  EXPECT_EQ(ORXPBDVP(e.data(), &pe), 30);
  EXPECT_EQ(ORXPBDVP("yyyymmdd", &p), 0);
  struct Case {
    const char *date, *pattern;
    int valid;
  } cases[] = {
      {"19990229", "YYYYMMDD", 0}, {"19000229", "YYYYMMDD", 0}, {"20000229", "YYYYMMDD", 1},
      {"15821014", "YYYYMMDD", 0}, {"15821015", "YYYYMMDD", 1}, {"1582288", "YYYYDDD", 1},
      {"1582287", "YYYYDDD", 0},   {"2000366", "YYYYDDD", 1},   {"1999366", "YYYYDDD", 0},
      {"JAN2000", "MMMYYYY", 1},   {"Jan2000", "MMMYYYY", 0},   {"Jan2000", "MmmYYYY", 1},
      {"JAN2000", "MmmYYYY", 0},   {"2000 101", "YYYYMMDD", 1}, {"xx19991231", "YYYYMMDD", 0},
      {"1999123", "YYYYMMDD", 0},  {"20001301", "YYYYMMDD", 0}, {"20000431", "YYYYMMDD", 0},
  };
  for (const Case &c : cases)
    EXPECT_EQ(valid(c.date, c.pattern), c.valid) << c.date << " " << c.pattern;
  EXPECT_TRUE(g_details.empty());
  EXPECT_EQ(valid3("xx19991231", "YYYYMMDD", 1950), 1);
  EXPECT_EQ(valid("20000101", "yyyymmdd"), 0);
  EXPECT_EQ(g_details, std::vector<int>{4});
  // Pattern 1.
  PLI_DESCRIPTOR d17 = chars("20260303235959999");
  EXPECT_EQ(ORXPBDV1("20260303235959999", &d17), 1);
  EXPECT_EQ(ORXPBDV1("20260303240000000", &d17), 0);
  EXPECT_EQ(ORXPBDV1("20260303236000000", &d17), 0);
  EXPECT_EQ(ORXPBDV1("2026 303000000000", &d17), 0);
  EXPECT_EQ(valid("20260303235959999", "YYYYMMDDHHMISS999"), 1);
}

TEST_F(Dates, WindowsAndDays) {
  EXPECT_EQ(days("491231", "YYMMDD", 1950), days("20491231", "YYYYMMDD", 0));
  EXPECT_EQ(days("500101", "YYMMDD", 1950), days("19500101", "YYYYMMDD", 0));
  int year = pliCurrentYear();
  PLI_DATE d{};
  pliParseDate("15", 25, year - 10, &d);
  int first = year - 10;
  int want15 = 100 * (first / 100) + 15 + (15 < first % 100 ? 100 : 0);
  EXPECT_EQ(d.year, want15);
  EXPECT_EQ(days("150101", "YYMMDD", -10), days(std::to_string(want15) + "0101", "YYYYMMDD", 0));
  EXPECT_TRUE(g_details.empty());
  EXPECT_EQ(days("15821015", "YYYYMMDD", 0), 1);
  EXPECT_EQ(days("99991231", "YYYYMMDD", 0), 3074324);
  EXPECT_EQ(days("1582288", "YYYYDDD", 0), 1);
  EXPECT_EQ(ORXPBDW1(1), 6);
  // Errors.
  struct Bad {
    const char *date, *pattern;
    int detail;
  } bad[] = {{"15821014", "YYYYMMDD", 12}, {"19991301", "YYYYMMDD", 6},
             {"19990230", "YYYYMMDD", 5},  {"x9990101", "YYYYMMDD", 7},
             {"199901", "YYYYMMDD", 16},   {"1999FOO01", "YYYYMMMDD", 6},
             {"1582287", "YYYYDDD", 5},    {"19990101", "YYYY-MM", 4}};
  for (const Bad &b : bad) {
    g_details.clear();
    days(b.date, b.pattern, 0);
    EXPECT_EQ(g_details, std::vector<int>{b.detail}) << b.date << " " << b.pattern;
  }
  g_details.clear();
  char out[17];
  ORXPBDC1(0, out);
  EXPECT_EQ(g_details, std::vector<int>{8});
  g_details.clear();
  ORXPBDC1(3074325, out);
  EXPECT_EQ(g_details, std::vector<int>{8});
}

TEST_F(Dates, DaysToDate) {
  char out[18] = {};
  ORXPBDC1(1, out);
  EXPECT_STREQ(out, "15821015000000000");
  int n = days("20260303", "YYYYMMDD", 0);
  EXPECT_EQ(toDate(n, "YYYYMmmDD"), "2026Mar03");
  EXPECT_EQ(toDate(n, "DDMMMYY"), "03MAR26");
  EXPECT_EQ(toDate(n, "YYYYDDD"), "2026062");
  std::string e = toDate(n, "YYYYMmmDD", PLI_STR_EBCDIC);
  std::string want(9, '\0');
  pliAsciiToEbcdic(want.data(), "2026Mar03", 9);
  EXPECT_EQ(e, want);
  // Every pattern reads back what it writes (years within its window).
  for (int k = 2; k <= PLI_DATE_PATTERN_COUNT; ++k) {
    std::string pattern = pliDatePatternText(k);
    std::string text = toDate(n, pattern);
    bool has_day = pattern.find('D') != std::string::npos;
    bool has_month = pattern.find('M') != std::string::npos;
    int back = days(text, pattern, 1950);
    int want_n = has_day ? n : days(has_month ? "20260301" : "20260101", "YYYYMMDD", 0);
    EXPECT_EQ(back, want_n) << pattern << " " << text;
  }
  EXPECT_TRUE(g_details.empty());
}

TEST_F(Dates, SeededAgainstPython) {
  unsigned seed = testSeed(6643);
  std::vector<std::string> lines = runOracle("date_cases.py", std::to_string(seed) + "\n");
  ASSERT_EQ(lines.size(), 13000u) << "seed " << seed;
  for (size_t k = 0; k < 10000; ++k) {
    std::istringstream in(lines[k]);
    std::string text;
    int lilian = 0, weekday = 0;
    in >> text >> lilian >> weekday;
    ASSERT_EQ(days(text, "YYYYMMDD", 0), lilian) << text << " seed " << seed;
    ASSERT_EQ(toDate(lilian, "YYYYMMDD"), text) << " seed " << seed;
    ASSERT_EQ(ORXPBDW1(lilian), weekday) << text << " seed " << seed;
    PLI_DATE d = pliDaysToDate(lilian);
    ASSERT_EQ(pliDayOfYear(d.year, d.month, d.day), d.day_of_year);
  }
  for (size_t k = 10000; k < lines.size(); ++k) {
    std::istringstream in(lines[k]);
    std::string text;
    int ok = 0;
    in >> text >> ok;
    ASSERT_EQ(valid(text, "YYYYMMDD"), ok) << text << " seed " << seed;
  }
  EXPECT_TRUE(g_details.empty());
}

TEST_F(Dates, SecondsBothWays) {
  char out[18] = {};
  ORXPBDR1(86399.9, out);
  EXPECT_EQ(g_details, std::vector<int>{9});
  g_details.clear();
  ORXPBDR1(265621679999.9995, out);
  EXPECT_EQ(g_details, std::vector<int>{9});
  g_details.clear();
  ORXPBDR1(86400.0, out);
  EXPECT_STREQ(out, "15821015000000000");
  ORXPBDR1(265621679999.999, out);
  EXPECT_STREQ(out, "99991231235959999");
  std::string text = "20260303123456789";
  PLI_DESCRIPTOR d = chars(text);
  double s = ORXPBDS1(text.data(), &d);
  int n = days("20260303", "YYYYMMDD", 0);
  EXPECT_DOUBLE_EQ(s, n * 86400.0 + 12 * 3600 + 34 * 60 + 56 + 0.789);
  ORXPBDR1(s, out);
  EXPECT_EQ(std::string(out), text);
  PLI_DESCRIPTOR p = chars("YYYYMmmDD");
  std::string dated(9, '#');
  PLI_DESCRIPTOR t = chars(dated);
  ORXPBDR2(s, "YYYYMmmDD", &p, dated.data(), &t);
  EXPECT_EQ(dated, "2026Mar03");
  PLI_DESCRIPTOR dd = chars("20260303");
  PLI_DESCRIPTOR pp = chars("YYYYMMDD");
  EXPECT_EQ(ORXPBDS2("20260303", &dd, "YYYYMMDD", &pp), n * 86400.0);
  EXPECT_TRUE(g_details.empty());
  struct Bad {
    const char *date;
    int detail;
  } bad[] = {{"2026030324000000", 17},  {"2026030324000000x", 15}, {"20260303126000000", 14},
             {"20260303125960000", 13}, {"2026030312595900x", 13}, {"2026x303125959000", 6},
             {"202603x3125959000", 5},  {"x026030312595900a", 7}};
  for (const Bad &b : bad) {
    g_details.clear();
    PLI_DESCRIPTOR bd = chars(b.date);
    ORXPBDS1(b.date, &bd);
    EXPECT_EQ(g_details, std::vector<int>{b.detail}) << b.date;
  }
  // Seeded seconds: SECSTODATE then SECS gives the value back to the millisecond.
  std::mt19937_64 rng(testSeed(6644));
  for (int k = 0; k < 2000; ++k) {
    int64_t ms = 86400000 + static_cast<int64_t>(rng() % 265535279999999ULL);
    double v = static_cast<double>(ms) / 1000.0;
    g_details.clear();
    ORXPBDR1(v, out);
    double back = ORXPBDS1(out, &d);
    ASSERT_TRUE(g_details.empty()) << v;
    ASSERT_EQ(std::llround(back * 1000.0), ms) << out;
  }
}

} // namespace
