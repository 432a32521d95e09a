// IDate: a calendar date (proleptic Gregorian) held as a serial day number.
//
// Day 1 is 1 January of the year 1; the day number counts on from there
// (730000 is 3 September 1999). Invalid dates given to the constructors
// raise IInvalidParameter.
#pragma once

#include <compare>

class IString;

class IDate {
public:
  enum DayOfWeek {
    monday,
    tuesday,
    wednesday,
    thursday,
    friday,
    saturday,
    sunday
  };
  enum Month {
    January = 1,
    February,
    March,
    April,
    May,
    June,
    July,
    August,
    September,
    October,
    November,
    December
  };

  // Today's local date (from the platform's drivable clock).
  IDate();
  explicit IDate(unsigned long dayNumber) : day_(dayNumber) {}
  IDate(Month month, int day, int year);
  IDate(int day, Month month, int year);
  // DAYOFYEAR counts from 1.
  IDate(int year, int dayOfYear);

  static IDate today();

  unsigned long julianDate() const { return day_; }
  int dayOfMonth() const;
  Month monthOfYear() const;
  int year() const;
  int dayOfYear() const;
  DayOfWeek dayOfWeek() const;
  IString monthName() const;
  IString dayName() const;
  // Formatted with strftime under the caller's locale ("%x" by default).
  IString asString(const char *format = "%x") const;

  static bool isLeapYear(int year);
  static int daysInMonth(Month month, int year);
  static int daysInYear(int year);
  static bool isValid(Month month, int day, int year);
  static bool isValid(int year, int dayOfYear);
  static IString monthName(Month month);
  static IString dayName(DayOfWeek day);

  IDate &operator+=(int days);
  IDate &operator-=(int days);
  friend IDate operator+(IDate date, int days) { return date += days; }
  friend IDate operator-(IDate date, int days) { return date -= days; }
  friend long operator-(const IDate &left, const IDate &right) {
    return static_cast<long>(left.day_) - static_cast<long>(right.day_);
  }
  friend bool operator==(const IDate &, const IDate &) = default;
  friend auto operator<=>(const IDate &, const IDate &) = default;

private:
  unsigned long day_;
};
