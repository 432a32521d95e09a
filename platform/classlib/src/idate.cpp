// IDate: a calendar date held as a serial day number.
#include "idate.hpp"

#include "iexcept.hpp"
#include "istring.hpp"

#include <windows.h>

#include <ctime>

namespace {

// Day number of 1970-01-01 (day 1 is 0001-01-01).
constexpr long unixEpochDay = 719163;

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
long daysFromCivil(long year, unsigned month, unsigned day) {
  // January and February count as the end of the year before, which puts the leap day last in the
  // counting year.
  year -= month <= 2;
  // Division truncates towards zero, so a negative year is shifted first to round down; yoe then
  // stays within 0 to 399.
  const long era = (year >= 0 ? year : year - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(year - era * 400);
  // Days since 1 March, which is 0; the fraction 153/5 yields the 31 and 30 day month lengths, and
  // 1 January gives 306.
  const unsigned doy =
      (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era is 400 years or 146097 days. For 1970-01-01, era 4 and doe 135080 make 719468, so the
  // result is 0.
  return era * 146097 + static_cast<long>(doe) - 719468;
}

struct Civil {
  long year;
  unsigned month, day;
};

// The inverse of daysFromCivil, with the same eras and years starting in March.
Civil civilFromDays(long days) {
  days += 719468;
  const long era = (days >= 0 ? days : days - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(days - era * 146097);
  // Takes out the leap days before dividing by 365. The last term matters only on the era's final
  // day: 146096 gives year 399, not 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned day = doy - (153 * mp + 2) / 5 + 1;
  const unsigned month = mp < 10 ? mp + 3 : mp - 9;
  return {static_cast<long>(yoe) + era * 400 + (month <= 2), month, day};
}

Civil civilOf(unsigned long dayNumber) {
  return civilFromDays(static_cast<long>(dayNumber) - unixEpochDay);
}

unsigned long dayNumberOf(long year, unsigned month, unsigned day) {
  // Gives 1 for 0001-01-01 and 719163 for 1970-01-01.
  return static_cast<unsigned long>(daysFromCivil(year, month, day) +
                                    unixEpochDay);
}

// Indexed by month less one, while dayNames is indexed by the weekday itself with Monday as 0.
const char *const monthNames[] = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};
const char *const dayNames[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                "Friday", "Saturday", "Sunday"};

[[noreturn]] void invalidDate(const char *what) {
  IInvalidParameter error(what);
  error.addLocation(IEXCEPTION_LOCATION());
  throw error;
}

} // namespace

IDate::IDate() : IDate(today()) {}

IDate::IDate(Month month, int day, int year) {
  // The check must come first, as the conversion would roll a bad day over: 30 February 2001 would
  // become 2 March.
  if (!isValid(month, day, year))
    invalidDate("IDate: invalid month, day or year");
  day_ = dayNumberOf(year, static_cast<unsigned>(month),
                     static_cast<unsigned>(day));
}

IDate::IDate(int day, Month month, int year) : IDate(month, day, year) {}

IDate::IDate(int year, int dayOfYear) {
  if (!isValid(year, dayOfYear))
    invalidDate("IDate: invalid year or day of year");
  // Day 1 is 1 January itself, hence the minus one; day 60 is 1 March in 2023 but 29 February in
  // 2024.
  day_ = dayNumberOf(year, 1, 1) + static_cast<unsigned long>(dayOfYear) - 1;
}

IDate IDate::today() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return IDate(dayNumberOf(now.wYear, now.wMonth, now.wDay));
}

int IDate::dayOfMonth() const { return static_cast<int>(civilOf(day_).day); }
IDate::Month IDate::monthOfYear() const {
  return static_cast<Month>(civilOf(day_).month);
}
int IDate::year() const { return static_cast<int>(civilOf(day_).year); }

int IDate::dayOfYear() const {
  return static_cast<int>(day_ - dayNumberOf(civilOf(day_).year, 1, 1)) + 1;
}

// Monday is 0: day 719163 gives 719169 % 7 = 3, a Thursday.
IDate::DayOfWeek IDate::dayOfWeek() const {
  // Day 1 (0001-01-01) was a Monday.
  return static_cast<DayOfWeek>((day_ + 6) % 7);
}

IString IDate::monthName() const { return monthName(monthOfYear()); }
IString IDate::dayName() const { return dayName(dayOfWeek()); }
IString IDate::monthName(Month month) { return IString(monthNames[month - 1]); }
IString IDate::dayName(DayOfWeek day) { return IString(dayNames[day]); }

IString IDate::asString(const char *format) const {
  Civil civil = civilOf(day_);
  std::tm parts{};
  parts.tm_year = static_cast<int>(civil.year - 1900);
  parts.tm_mon = static_cast<int>(civil.month) - 1;
  parts.tm_mday = static_cast<int>(civil.day);
  // std::tm counts weekdays from Sunday as 0, so Monday moves from 0 to 1 and Sunday from 6 to 0.
  parts.tm_wday = (static_cast<int>(dayOfWeek()) + 1) % 7;
  parts.tm_yday = dayOfYear() - 1;
  char buffer[256];
  // Without a format the locale's date form is used. strftime returns 0 when the text and its
  // terminator exceed the buffer, and the length passed on is then 0.
  size_t length =
      std::strftime(buffer, sizeof buffer, format ? format : "%x", &parts);
  return IString(buffer, static_cast<unsigned>(length));
}

bool IDate::isLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int IDate::daysInMonth(Month month, int year) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The 0 makes isValid refuse every day of such a month.
  if (month < January || month > December)
    return 0;
  return month == February && isLeapYear(year) ? 29 : days[month - 1];
}

int IDate::daysInYear(int year) { return isLeapYear(year) ? 366 : 365; }

bool IDate::isValid(Month month, int day, int year) {
  return year >= 1 && day >= 1 && day <= daysInMonth(month, year);
}

bool IDate::isValid(int year, int dayOfYear) {
  return year >= 1 && dayOfYear >= 1 && dayOfYear <= daysInYear(year);
}

IDate &IDate::operator+=(int days) {
  // Month and year ends need no care on a serial day number, and a negative count moves the date
  // back.
  day_ = static_cast<unsigned long>(static_cast<long>(day_) + days);
  return *this;
}

IDate &IDate::operator-=(int days) {
  day_ = static_cast<unsigned long>(static_cast<long>(day_) - days);
  return *this;
}
