// Date patterns, VALIDDATE, DAYS, DAYSTODATE, WEEKDAY, the Y4 built-ins and
// the clock built-ins: the calendar's edge cases and seeded dates judged by
// Python's datetime.
#include "pli_test_support.h"
#include "win32/time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace plitest;

namespace {

// Detail codes of the conditions raised so far, oldest first. The fixture empties it before each
// test, and a test that provokes several conditions must also clear it between them, because the
// checks compare the whole list.
std::vector<int> g_details;

// Runs for each condition and notes its detail code after checking that it is ERROR of group 195.
// It returns normally and the tests carry on after the failing call, so they can check both the
// detail and what the call left in its target.
void watch(const void *) {
  PLI_CONDITION_RECORD *r = ORXPERNG();
  EXPECT_EQ(r->code, PLI_ERROR);
  EXPECT_EQ(r->group, 195);
  g_details.push_back(r->subcode);
}

// A new fixture object is built for each test, so the watch lives exactly as long as the test and
// reports into the list that SetUp has emptied.
class Dates : public ::testing::Test {
protected:
  void SetUp() override { g_details.clear(); }
  SignalWatch signals{watch};
};

// The descriptor carries the form, length and flags but not the address, so the text pointer is
// passed beside it in each call. The flags tell a callee that the bytes are EBCDIC.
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
// Gives the day number counted from 15 October 1582 as day 1. The window matters for patterns with
// a two-digit year; callers pass 0 with four-digit ones.
int days(const std::string &date, const std::string &pattern, int window) {
  PLI_DESCRIPTOR d = chars(date), p = chars(pattern);
  return ORXPBDD3(date.data(), &d, pattern.data(), &p, window);
}
// The target is as long as the pattern and filled with '#', so a position the call fails to write
// shows up in the comparison. The flags apply to the target alone: the pattern stays ASCII even
// when the result is wanted in EBCDIC.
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
  // The rows sit on the calendar's edges. 1900 is no leap year but 2000 is; day 288 of 1582 is 273
  // + 15, which is 15 October, the first day accepted. MMM wants JAN and Mmm wants Jan, exactly. A
  // blank may stand for a leading zero, as in "2000 101", but text longer or shorter than its
  // pattern is invalid.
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
  // An invalid date is an answer of 0, not a condition; of the calls up to here none has raised
  // one. A pattern that is not known, tried below, does raise one, with detail 4.
  EXPECT_TRUE(g_details.empty());
  // The form with a window accepts leading characters before the date, where ORXPBDV2 above
  // answers 0 for the same text.
  EXPECT_EQ(valid3("xx19991231", "YYYYMMDD", 1950), 1);
  EXPECT_EQ(valid("20000101", "yyyymmdd"), 0);
  EXPECT_EQ(g_details, std::vector<int>{4});
  // Pattern 1.
  PLI_DESCRIPTOR d17 = chars("20260303235959999");
  // The 17 digits are date, hour, minute, second and milliseconds. 23:59:59.999 is the last valid
  // time of a day, so hour 24 and minute 60 are both refused.
  EXPECT_EQ(ORXPBDV1("20260303235959999", &d17), 1);
  EXPECT_EQ(ORXPBDV1("20260303240000000", &d17), 0);
  EXPECT_EQ(ORXPBDV1("20260303236000000", &d17), 0);
  // A blank in place of the month's leading zero is refused here, although ORXPBDV2 takes it in
  // "2000 101".
  EXPECT_EQ(ORXPBDV1("2026 303000000000", &d17), 0);
  EXPECT_EQ(valid("20260303235959999", "YYYYMMDDHHMISS999"), 1);
}

TEST_F(Dates, PatternTablesInBothCharacterSets) {
  EXPECT_EQ(PLI_DATE_PATTERNS.entry[0].length, 17);
  // Entries count from 0 but pattern numbers count from 1, so entry 29 is the pattern that
  // ORXPBDVP reports as 30.
  EXPECT_EQ(std::string(PLI_DATE_PATTERNS.entry[29].text, 9), "YYYYMmmDD");
  for (int k = 0; k < PLI_DATE_PATTERN_COUNT; ++k) {
    const PLI_DATE_PATTERN &a = PLI_DATE_PATTERNS.entry[k];
    const PLI_DATE_PATTERN_E &e = PLI_DATE_PATTERNS_E.entry[k];
    std::string text(a.text, a.length);
    // These two checks stop the test at once, since the rest of the loop relies on the text and
    // the length being right.
    ASSERT_EQ(text, pliDatePatternText(k + 1));
    ASSERT_EQ(e.length, a.length);
    std::string want(a.length, '\0');
    pliAsciiToEbcdic(want.data(), a.text, a.length);
    EXPECT_EQ(std::string(e.text, e.length), want) << text;
    PLI_DESCRIPTOR pa = chars(text), pe = chars(want, PLI_STR_EBCDIC);
    EXPECT_EQ(ORXPBDVP(text.data(), &pa), k + 1) << text;
    EXPECT_EQ(ORXPBDVP(want.data(), &pe), k + 1) << text;
    // ASCII text under the EBCDIC flag is not a pattern.
    PLI_DESCRIPTOR wrong = chars(text, PLI_STR_EBCDIC);
    EXPECT_EQ(ORXPBDVP(text.data(), &wrong), 0) << text;
  }
}

TEST_F(Dates, WindowsAndDays) {
  // A window of 1950 covers 1950 to 2049, so 49 becomes 2049 and 50 becomes 1950.
  EXPECT_EQ(days("491231", "YYMMDD", 1950), days("20491231", "YYYYMMDD", 0));
  EXPECT_EQ(days("500101", "YYMMDD", 1950), days("19500101", "YYYYMMDD", 0));
  int year = pliCurrentYear();
  PLI_DATE d{};
  pliParseDate("15", 25, year - 10, &d);
  int first = year - 10;
  // Puts 15 into the hundred years that begin at first. With the current year 2026, first is 2016
  // and 2015 falls before it, so the result is 2115. In 2025, first is 2015 and the result stays
  // 2015.
  int want15 = 100 * (first / 100) + 15 + (15 < first % 100 ? 100 : 0);
  EXPECT_EQ(d.year, want15);
  // A negative window counts back from the current year, so -10 must agree with the year worked
  // out above whatever the date of the run.
  EXPECT_EQ(days("150101", "YYMMDD", -10), days(std::to_string(want15) + "0101", "YYYYMMDD", 0));
  EXPECT_TRUE(g_details.empty());
  // Day 1 is 15 October 1582 and day 3074324 is 31 December 9999. These two ends bound the day
  // numbers that the calls accept.
  EXPECT_EQ(days("15821015", "YYYYMMDD", 0), 1);
  EXPECT_EQ(days("99991231", "YYYYMMDD", 0), 3074324);
  EXPECT_EQ(days("1582288", "YYYYDDD", 0), 1);
  // Day 1 was a Friday. Weekdays run from Sunday as 1, which makes Friday 6.
  EXPECT_EQ(ORXPBDW1(1), 6);
  // Errors.
  struct Bad {
    const char *date, *pattern;
    // The detail tells which part is wrong: 12 before the first day, 6 month, 5 day, 7 year, 16
    // text too short and 4 pattern not known.
    int detail;
  } bad[] = {{"15821014", "YYYYMMDD", 12}, {"19991301", "YYYYMMDD", 6},
             {"19990230", "YYYYMMDD", 5},  {"x9990101", "YYYYMMDD", 7},
             {"199901", "YYYYMMDD", 16},   {"1999FOO01", "YYYYMMMDD", 6},
             {"1582287", "YYYYDDD", 5},    {"19990101", "YYYY-MM", 4}};
  for (const Bad &b : bad) {
    // Each row expects exactly one condition, so details left by the row before would fail the
    // comparison.
    g_details.clear();
    days(b.date, b.pattern, 0);
    EXPECT_EQ(g_details, std::vector<int>{b.detail}) << b.date << " " << b.pattern;
  }
  g_details.clear();
  char out[17];
  // Day 0 and day 3074325 lie one step outside the range at either end, and both give detail 8.
  ORXPBDC1(0, out);
  EXPECT_EQ(g_details, std::vector<int>{8});
  g_details.clear();
  ORXPBDC1(3074325, out);
  EXPECT_EQ(g_details, std::vector<int>{8});
}

TEST_F(Dates, DaysToDate) {
  // The result has 17 characters; the eighteenth byte is zero from the start and ends the string
  // for EXPECT_STREQ.
  char out[18] = {};
  ORXPBDC1(1, out);
  EXPECT_STREQ(out, "15821015000000000");
  int n = days("20260303", "YYYYMMDD", 0);
  EXPECT_EQ(toDate(n, "YYYYMmmDD"), "2026Mar03");
  EXPECT_EQ(toDate(n, "DDMMMYY"), "03MAR26");
  // 3 March is day 31 + 28 + 3 = 62 of 2026.
  EXPECT_EQ(toDate(n, "YYYYDDD"), "2026062");
  // An ASCII pattern with an EBCDIC target: each operand follows its own flag, so the text comes
  // out converted.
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
    // The 1950 window turns the 26 of a two-digit pattern back into 2026.
    int back = days(text, pattern, 1950);
    // What the pattern leaves out reads back as the first: without a day the date is 1 March, and
    // without a month it is 1 January.
    int want_n = has_day ? n : days(has_month ? "20260301" : "20260101", "YYYYMMDD", 0);
    EXPECT_EQ(back, want_n) << pattern << " " << text;
  }
  EXPECT_TRUE(g_details.empty());
}

TEST_F(Dates, SeededAgainstPython) {
  unsigned seed = testSeed(6643);
  std::vector<std::string> lines = runOracle("date_cases.py", std::to_string(seed) + "\n");
  // The first 10000 lines hold a date, its day number and its weekday; the other 3000 hold a text
  // and whether it is a valid date. The loops below rely on this split.
  ASSERT_EQ(lines.size(), 13000u) << "seed " << seed;
  for (size_t k = 0; k < 10000; ++k) {
    std::istringstream in(lines[k]);
    std::string text;
    int lilian = 0, weekday = 0;
    in >> text >> lilian >> weekday;
    ASSERT_EQ(days(text, "YYYYMMDD", 0), lilian) << text << " seed " << seed;
    ASSERT_EQ(toDate(lilian, "YYYYMMDD"), text) << " seed " << seed;
    ASSERT_EQ(ORXPBDW1(lilian), weekday) << text << " seed " << seed;
    // Checks the runtime against itself: the day of the year filled in by pliDaysToDate must match
    // the one worked out from year, month and day.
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
  // Seconds count from day 1 as 86400.0, because day numbers begin at 1 and not 0. Anything below
  // that is out of range and gives detail 9.
  ORXPBDR1(86399.9, out);
  EXPECT_EQ(g_details, std::vector<int>{9});
  g_details.clear();
  // The last valid instant is 3074324 * 86400 + 86399.999 = 265621679999.999. Half a millisecond
  // more is already refused.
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
  // A pattern with no time fields drops the time of day, so 12:34:56.789 leaves just the date.
  ORXPBDR2(s, "YYYYMmmDD", &p, dated.data(), &t);
  EXPECT_EQ(dated, "2026Mar03");
  PLI_DESCRIPTOR dd = chars("20260303");
  PLI_DESCRIPTOR pp = chars("YYYYMMDD");
  EXPECT_EQ(ORXPBDS2("20260303", &dd, "YYYYMMDD", &pp), n * 86400.0);
  EXPECT_TRUE(g_details.empty());
  // When several parts are wrong, one condition reports the first fault found. In
  // "2026030324000000x" the hour gives 15 before the bad last character is seen, and in
  // "x026030312595900a" the year gives 7. Seconds and milliseconds share detail 13, minutes give
  // 14 and a wrong length gives 17.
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
    // The offset keeps the value at or above the first valid second, and the modulus keeps it
    // below the last. The largest possible is 265535366399.998 seconds.
    int64_t ms = 86400000 + static_cast<int64_t>(rng() % 265535279999999ULL);
    double v = static_cast<double>(ms) / 1000.0;
    g_details.clear();
    ORXPBDR1(v, out);
    double back = ORXPBDS1(out, &d);
    ASSERT_TRUE(g_details.empty()) << v;
    // Seconds held as a double seldom express a millisecond exactly, so the product is rounded to
    // a whole number before comparing.
    ASSERT_EQ(std::llround(back * 1000.0), ms) << out;
  }
}

// The clock stands at a set instant in a set zone.
class ClockDates : public Dates {
protected:
  void SetUp() override {
    Dates::SetUp();
    const char *tz = std::getenv("TZ");
    had_tz_ = tz != nullptr;
    // The value is copied because setenv may overwrite or free the text that getenv returned.
    // had_tz_ keeps an unset TZ apart from an empty one, so TearDown can restore either.
    saved_tz_ = had_tz_ ? tz : "";
    zone("UTC0");
  }
  // Undoes the set clock and zone so that later tests in the same process see the zone they
  // started with.
  void TearDown() override {
    OrxClockDrive(FALSE);
    if (had_tz_)
      setenv("TZ", saved_tz_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
    Dates::TearDown();
  }
  // Changing the environment alone is not enough: tzset makes the C library take up the new zone.
  static void zone(const char *tz) {
    setenv("TZ", tz, 1);
    tzset();
  }
  bool had_tz_ = false;
  std::string saved_tz_;
};

constexpr ULONGLONG kMarch3 = 1772541296789ULL; // 2026-03-03 12:34:56.789 UTC

// The target's length is separate from the pattern's, so a test can ask for a shorter result:
// YYYYMMDD into 6 characters gives "202603".
std::string dateTime(const std::string &pattern, size_t length, uint8_t flags = 0) {
  PLI_DESCRIPTOR p = chars(pattern);
  std::string out(length, '#');
  PLI_DESCRIPTOR t = chars(out, flags);
  ORXPBDE1(pattern.data(), &p, out.data(), &t);
  return out;
}

std::string ebcdic(const std::string &ascii) {
  std::string e(ascii.size(), '\0');
  pliAsciiToEbcdic(e.data(), ascii.data(), static_cast<int32_t>(ascii.size()));
  return e;
}

TEST_F(ClockDates, TodayFromTheLocalClock) {
  OrxClockSetEpochMs(kMarch3);
  char text[18] = {};
  ORXPBDE0(text);
  EXPECT_STREQ(text, "20260303123456789");
  char date[7] = {}, time[10] = {};
  ORXPBDDA(date);
  ORXPBDTI(time);
  EXPECT_STREQ(date, "260303");
  EXPECT_STREQ(time, "123456789");
  // 161943 is date(2026,3,3).toordinal() - date(1582,10,15).toordinal() + 1.
  EXPECT_EQ(ORXPBDD0(), 161943);
  EXPECT_EQ(ORXPBDW0(), 3); // a Tuesday
  // 12:34:56.789 is 43200 + 2040 + 56.789 = 45296.789 seconds into the day.
  EXPECT_DOUBLE_EQ(ORXPBDS0(), 161943 * 86400.0 + 45296.789);
  EXPECT_EQ(dateTime("YYYYMmmDD", 9), "2026Mar03");
  EXPECT_EQ(dateTime("YYYYMmmDD", 9, PLI_STR_EBCDIC), ebcdic("2026Mar03"));
  EXPECT_EQ(dateTime("DDMMMYY", 7), "03MAR26");
  EXPECT_EQ(dateTime("YYYYMMDDHHMISS999", 17), "20260303123456789");
  EXPECT_EQ(dateTime("YYYYMMDD", 6), "202603");
  EXPECT_TRUE(g_details.empty());
  // The unknown pattern raises detail 4 and leaves the target untouched, so the filler is still
  // there.
  EXPECT_EQ(dateTime("YYYY-MM", 7), "#######");
  EXPECT_EQ(g_details, std::vector<int>{4});
  // The last millisecond of a leap year, where the day of the year reaches 366.
  OrxClockSetEpochMs(1735689599999ULL); // 2024-12-31 23:59:59.999 UTC
  EXPECT_EQ(dateTime("YYYYDDD", 7), "2024366");
  ORXPBDTI(time);
  EXPECT_STREQ(time, "235959999");
}

TEST_F(ClockDates, LocalZoneMovesTheDate) {
  // The number in a POSIX zone is what must be added to local time to get UTC, so JST-9 is nine
  // hours ahead and EST5 five hours behind.
  zone("JST-9");
  OrxClockSetEpochMs(1772568000000ULL); // 2026-03-03 20:00 UTC, 05:00 the next day at +9
  char text[18] = {};
  ORXPBDE0(text);
  EXPECT_STREQ(text, "20260304050000000");
  EXPECT_EQ(ORXPBDD0(), 161944);
  EXPECT_EQ(ORXPBDW0(), 4);
  EXPECT_DOUBLE_EQ(ORXPBDS0(), 161944 * 86400.0 + 5 * 3600);
  // The clock has not moved; only the zone has. The same instant must now give 15:00 on 3 March,
  // so the zone has to be applied anew on each call.
  zone("EST5");
  ORXPBDE0(text);
  EXPECT_STREQ(text, "20260303150000000");
  EXPECT_EQ(ORXPBDD0(), 161943);
}

// Runs one of the three entries, which share a signature. They get no descriptor for the result,
// so the caller must give the length that the entry writes: 8 for ORXPBD4D, 7 for ORXPBD4J and 4
// for ORXPBD4Y.
std::string y4(void (*entry)(const void *, const PLI_DESCRIPTOR *, int32_t, char *),
               const std::string &date, int window, size_t length, uint8_t flags = 0) {
  PLI_DESCRIPTOR d = chars(date, flags);
  std::string out(length, '#');
  entry(date.data(), &d, window, out.data());
  return out;
}

TEST_F(ClockDates, FourDigitYears) {
  OrxClockSetEpochMs(kMarch3);
  struct Case {
    void (*entry)(const void *, const PLI_DESCRIPTOR *, int32_t, char *);
    const char *date;
    // Window 0 starts at the clock's year, 2026, so 25 becomes 2125 and 26 stays 2026. Window -10
    // starts at 2016, so 15 becomes 2115. Longer text counts from its right end: "1949" is read as
    // 49 and becomes 2049.
    int window;
    const char *result;
  } cases[] = {
      {ORXPBD4D, "491231", 1950, "20491231"},   {ORXPBD4D, "500101", 1950, "19500101"},
      {ORXPBD4D, "250101", 0, "21250101"},      {ORXPBD4D, "260101", 0, "20260101"},
      {ORXPBD4D, "150101", -10, "21150101"},    {ORXPBD4D, "160101", -10, "20160101"},
      {ORXPBD4D, "xx991231", 1950, "19991231"}, {ORXPBD4J, "00366", 1950, "2000366"},
      {ORXPBD4J, "99001", 1950, "1999001"},     {ORXPBD4Y, " 5", 1900, "1905"},
      {ORXPBD4Y, "1949", 1950, "2049"},         {ORXPBD4Y, "26", 0, "2026"},
  };
  for (const Case &c : cases) {
    size_t n = std::string(c.result).size();
    EXPECT_EQ(y4(c.entry, c.date, c.window, n), c.result) << c.date << " " << c.window;
    // The result comes back in the character set of the input, so an EBCDIC date must give an
    // EBCDIC answer.
    EXPECT_EQ(y4(c.entry, ebcdic(c.date), c.window, n, PLI_STR_EBCDIC), ebcdic(c.result)) << c.date;
  }
  EXPECT_TRUE(g_details.empty());
  struct Bad {
    void (*entry)(const void *, const PLI_DESCRIPTOR *, int32_t, char *);
    const char *date;
    int detail;
  } bad[] = {{ORXPBD4D, "990230", 5}, {ORXPBD4D, "991301", 6}, {ORXPBD4D, "x91231", 7},
             {ORXPBD4D, "91231", 16}, {ORXPBD4J, "99366", 5},  {ORXPBD4J, "99000", 5},
             {ORXPBD4J, "9901", 16},  {ORXPBD4Y, "x5", 7},     {ORXPBD4Y, "5", 16}};
  for (const Bad &b : bad) {
    g_details.clear();
    // Eight characters hold the longest result of the three entries, and after an error all eight
    // must still be filler.
    EXPECT_EQ(y4(b.entry, b.date, 1950, 8), "########") << b.date;
    EXPECT_EQ(g_details, std::vector<int>{b.detail}) << b.date;
  }
}

TEST_F(ClockDates, SeededFourDigitYearsAgainstPython) {
  unsigned seed = testSeed(6645);
  std::vector<std::string> lines = runOracle("y4_cases.py", std::to_string(seed) + "\n");
  ASSERT_EQ(lines.size(), 6000u) << "seed " << seed;
  for (size_t k = 0; k < lines.size(); ++k) {
    std::istringstream in(lines[k]);
    std::string text, want;
    int window = 0;
    in >> text >> window >> want;
    // The first 3000 lines are for ORXPBD4D with 8-character results, the rest for ORXPBD4J with
    // 7.
    auto entry = k < 3000 ? ORXPBD4D : ORXPBD4J;
    size_t n = k < 3000 ? 8 : 7;
    g_details.clear();
    std::string got = y4(entry, text, window, n);
    if (want == "bad") {
      ASSERT_EQ(got, std::string(n, '#')) << text << " " << window << " seed " << seed;
      // The oracle says just "bad" without a detail, so the check is that exactly one condition
      // was raised, whichever it was.
      ASSERT_EQ(g_details.size(), 1u) << text << " " << window << " seed " << seed;
    } else {
      ASSERT_EQ(got, want) << text << " " << window << " seed " << seed;
      ASSERT_TRUE(g_details.empty()) << text << " " << window << " seed " << seed;
    }
  }
}

} // namespace
