/*
 * Compares IDate and ITime with values that come from outside them. Day numbers, weekdays and days
 * of the year are matched with a table that a python3 child process prints, while range checks,
 * arithmetic and formatting are matched with literals. The last test sets a driven clock, so
 * today() and now() have exact answers.
 */
#include "idate.hpp"
#include "iexcept.hpp"
#include "istring.hpp"
#include "itime.hpp"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <sstream>
#include <string>

namespace {

// Collects the command's standard output. A pipe that cannot be opened gives an empty string and
// the exit status is dropped, so a caller has to judge success by the output itself.
std::string run(const std::string &command) {
  std::string output;
  FILE *pipe = ::popen(command.c_str(), "r");
  if (!pipe)
    return output;
  char buffer[4096];
  size_t n;
  // fread adds no terminator, so exactly n bytes are appended.
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    output.append(buffer, n);
  ::pclose(pipe);
  return output;
}

TEST(IDate, DayNumbersAgreeWithPythonOrdinals) {
  // Python's date ordinal counts the same serial days (0001-01-01 is 1);
  // weekday() is 0 for Monday, like IDate::DayOfWeek.
  const char *script =
      "import datetime\n"
      "for y,m,d in "
      "[(1,1,1),(1,12,31),(4,2,29),(100,3,1),(1600,2,29),(1899,12,31),"
      "(1900,2,28),(1900,3,1),(1970,1,1),(1999,9,7),(2000,2,29),(2000,12,31),"
      "(2024,2,29),(2038,1,19),(9999,12,31)]:\n"
      "  t=datetime.date(y,m,d)\n"
      "  print(y,m,d,t.toordinal(),t.weekday(),t.timetuple().tm_yday)\n";
  // The shell gets the script inside single quotes, so the script must not contain one.
  std::string output = run("python3 -c '" + std::string(script) + "'");
  std::istringstream lines(output);
  int year, month, day, weekday, yday;
  unsigned long ordinal;
  int count = 0;
  // The fields are read in the order the script prints them; the loop ends at the first one that
  // does not parse.
  while (lines >> year >> month >> day >> ordinal >> weekday >> yday) {
    ++count;
    IDate date(static_cast<IDate::Month>(month), day, year);
    EXPECT_EQ(date.julianDate(), ordinal) << year << "-" << month << "-" << day;
    EXPECT_EQ(date.dayOfWeek(), weekday) << ordinal;
    EXPECT_EQ(date.dayOfYear(), yday) << ordinal;
    IDate back(ordinal);
    EXPECT_EQ(back.year(), year);
    EXPECT_EQ(back.monthOfYear(), month);
    EXPECT_EQ(back.dayOfMonth(), day);
    // Year and day of the year must lead to the same date, e.g. (2000, 366) to 2000-12-31.
    EXPECT_EQ(IDate(year, yday), date);
  }
  // Without python3 the loop would check nothing and still pass; the count must match the script's
  // 15 dates.
  EXPECT_EQ(count, 15) << output;
}

TEST(IDate, InvalidDatesRaiseInvalidParameter) {
  EXPECT_THROW(IDate(IDate::February, 29, 1900), IInvalidParameter);
  EXPECT_THROW(IDate(IDate::February, 30, 2000), IInvalidParameter);
  EXPECT_THROW(IDate(IDate::April, 31, 2000), IInvalidParameter);
  EXPECT_THROW(IDate(IDate::January, 0, 2000), IInvalidParameter);
  EXPECT_THROW(IDate(static_cast<IDate::Month>(13), 1, 2000),
               IInvalidParameter);
  // 2001 has 365 days, so day 366 is refused here and accepted for 2000 below.
  EXPECT_THROW(IDate(2001, 366), IInvalidParameter);
  EXPECT_THROW(IDate(2001, 0), IInvalidParameter);
  EXPECT_NO_THROW(IDate(2000, 366));
  EXPECT_NO_THROW(IDate(29, IDate::February, 2000));
  EXPECT_TRUE(IDate::isLeapYear(2000));
  EXPECT_FALSE(IDate::isLeapYear(2100));
  EXPECT_EQ(IDate::daysInMonth(IDate::February, 2024), 29);
}

TEST(IDate, ArithmeticAndNames) {
  IDate leap(IDate::February, 28, 2000);
  EXPECT_EQ((leap + 1).dayOfMonth(), 29);
  EXPECT_EQ((leap + 2).monthOfYear(), IDate::March);
  IDate newYear(IDate::January, 1, 2001);
  EXPECT_EQ((newYear - 1).year(), 2000);
  EXPECT_EQ((newYear - 1).dayOfYear(), 366);
  // February 28 is day 59 of a 366-day year: 307 days are left, plus one to reach January 1.
  EXPECT_EQ(newYear - leap, 308);
  EXPECT_LT(leap, newYear);
  EXPECT_EQ(IDate(730000).monthName(), "September");
  EXPECT_EQ(IDate(730000).dayName(), "Friday");
  EXPECT_EQ(IDate(730000).dayOfMonth(), 3);
  EXPECT_EQ(IDate(IDate::July, 4, 1999).asString("%Y-%m-%d %A"),
            "1999-07-04 Sunday");
  EXPECT_EQ(IDate(IDate::July, 4, 1999).asString(),
            "07/04/99"); // "C" locale's %x
}

TEST(ITime, SecondsWrapAroundMidnight) {
  EXPECT_EQ(ITime(3700).asSeconds(), 3700u);
  EXPECT_EQ(ITime(3700).hours(), 1u);
  EXPECT_EQ(ITime(3700).minutes(), 1u);
  EXPECT_EQ(ITime(3700).seconds(), 40u);
  EXPECT_EQ(ITime(90000).asSeconds(), 3600u);
  EXPECT_EQ(ITime(86399).asString(), "23:59:59");
  EXPECT_EQ((ITime(86399) + 2).asSeconds(), 1u);
  EXPECT_EQ((ITime(0) - 1).asSeconds(), 86399u);
  // More than a whole day is taken off: 10 - 86410 is -86400, which wraps to 0.
  EXPECT_EQ((ITime(10) - 86410).asSeconds(), 0u);
  EXPECT_EQ(ITime(1, 2, 3).asSeconds(), 3723u);
  EXPECT_EQ(ITime(1, 1, 40), ITime(3700));
  EXPECT_LT(ITime(5), ITime(6));
  // Separate hours, minutes and seconds are range-checked, not wrapped like a plain count of
  // seconds.
  EXPECT_THROW(ITime(24, 0, 0), IInvalidParameter);
  EXPECT_THROW(ITime(0, 60, 0), IInvalidParameter);
  EXPECT_THROW(ITime(0, 0, 60), IInvalidParameter);
  EXPECT_EQ(ITime(13, 5, 9).asString("%H.%M.%S"), "13.05.09");
}

TEST(IDateITime, TodayAndNowFollowTheDrivenClock) {
  // 2004-02-29 23:59:58 UTC; the tests run with TZ=UTC.
  OrxClockSetEpochMs(1078099198000ull);
  EXPECT_EQ(IDate::today(), IDate(IDate::February, 29, 2004));
  EXPECT_EQ(IDate(), IDate::today());
  EXPECT_EQ(ITime::now(), ITime(23, 59, 58));
  EXPECT_EQ(ITime(), ITime::now());
  // Three seconds after 23:59:58 is 00:00:01 on the next day, so date and time must both roll
  // over.
  OrxClockAdvance(3000);
  EXPECT_EQ(IDate::today(), IDate(IDate::March, 1, 2004));
  EXPECT_EQ(ITime::now(), ITime(0, 0, 1));
  OrxClockDrive(FALSE);
}

} // namespace
