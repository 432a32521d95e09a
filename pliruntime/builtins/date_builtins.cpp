// DAYS, SECS, DAYSTODATE, SECSTODATE and WEEKDAY on the calendar of the date
// patterns.
#include "orxws20.h"
#include "win32/time.h"

#include <cstring>

namespace {

// Highest day number accepted, 9999-12-31 as pliDateToDays counts. The next constant is the last
// millisecond of that day, 3074324 * 86400 + 86399.999, so the two must change together.
constexpr int32_t kLastDay = 3074324;
constexpr double kLastSecond = 265621679999.999;

// SECS of a day number and a time, summed in extended precision.
double secondsOf(int32_t day_number, int hh, int mi, int ss, int ms) {
  // Day 1 at midnight is 86400, not 0; day 1 at 00:00:01.500 is 86401.5. Rounding to double
  // happens once, on the finished sum.
  long double total =
      static_cast<long double>(day_number) * 86400.0L + hh * 3600 + mi * 60 + ss + ms / 1000.0L;
  return static_cast<double>(total);
}

// Blanks are not taken as zeros here, so a blank in a field gives -1.
int digitsOf(const char *p, int n) { return pliReadDateDigits(p, n, 0); }

// Pattern 1 read for DAYS(d): digits only in the date fields.
int32_t daysOfPattern1(const char *s) {
  auto digits = digitsOf;
  int year = digits(s, 4), month = digits(s + 4, 2), day = digits(s + 6, 2);
  // When several fields are bad, the year is reported before the month and the month before the
  // day. The nine time characters are not looked at, unlike in ORXPBDS1.
  int detail = year < 0 ? 7 : month < 0 ? 6 : day < 0 ? 5 : 0;
  if (detail != 0) {
    pliRaiseDateError(detail);
    return 0;
  }
  // Digits that don't form a calendar date raise their own detail in there and give 0.
  return pliDateToDays(year, month, day);
}

// The day number of DATE under a pattern other than 1; false, with SHORT
// raised, when the date is shorter than its pattern.
bool patternDays(const void *date, const PLI_DESCRIPTOR *descriptor, int32_t number, int32_t window,
                 int short_detail, int32_t &day_number) {
  auto n = static_cast<int32_t>(std::strlen(pliDatePatternText(number)));
  // Large enough for the longest pattern, pattern 1; the others have at most nine characters.
  char s[17];
  // Takes the last n characters, so a longer string is accepted and its leading part ignored.
  if (pliDateTail(date, descriptor, n, s) < 0) {
    pliRaiseDateError(short_detail);
    return false;
  }
  // A window of zero or less counts from the current year: in 2030, -50 becomes 1980.
  if (window <= 0)
    window += pliCurrentYear();
  // A date that fails its checks has raised its detail by now and gives 0; the function still
  // returns true, and the caller returns that 0.
  day_number = pliPatternToDays(s, number, window);
  return true;
}

// Pattern 1 goes to the one-argument form and needs no window, because its year has four digits. A
// short date raises 16 here, while secs passes 17.
int32_t days(const void *date, const PLI_DESCRIPTOR *descriptor, const void *pattern,
             const PLI_DESCRIPTOR *pattern_descriptor, int32_t window) {
  int32_t number = ORXPBDVP(pattern, pattern_descriptor);
  if (number == 0) {
    pliRaiseDateError(4);
    return 0;
  }
  if (number == 1)
    return ORXPBDD1(date, descriptor);
  int32_t day_number = 0;
  return patternDays(date, descriptor, number, window, 16, day_number) ? day_number : 0;
}

// The date text for a day number and, with seconds, the time of pattern 1.
void writeDate(int32_t number, int32_t day_number, const long double *seconds, void *target,
               const PLI_DESCRIPTOR *target_descriptor) {
  char text[17];
  if (number == 1) {
    // Writes the time as zeros, which stay when no seconds are given. The callers have checked the
    // day's range, so the text is filled at this point.
    ORXPBDC1(day_number, text);
    if (seconds != nullptr) {
      // The day was found with a tenth of a millisecond added; the time takes the
      // same, so that a value just below a whole millisecond keeps it.
      auto t = static_cast<int64_t>((*seconds + 0.0001L - day_number * 86400.0L) * 1000.0L);
      // Splits the milliseconds since midnight: 45296789 gives 12, 34, 56 and 789.
      pliPutDigits(text + 8, t / 3600000, 2);
      pliPutDigits(text + 10, t % 3600000 / 60000, 2);
      pliPutDigits(text + 12, t % 60000 / 1000, 2);
      pliPutDigits(text + 14, t % 1000, 3);
    }
  } else {
    pliFormatDate(day_number, number, text);
  }
  pliPutDateText(text, number, target, target_descriptor);
}

// SECSTODATE: false after a raised detail.
bool secondsToDay(double seconds, int32_t &day_number) {
  // Written as a negated range so that a NaN, which fails both comparisons, is refused too. The
  // lower limit is the start of day 1.
  if (!(seconds >= 86400.0 && seconds <= kLastSecond)) {
    pliRaiseDateError(9);
    return false;
  }
  // The added tenth of a millisecond lifts a value that rounding left just below midnight into the
  // day it belongs to. It can't carry kLastSecond into the day after kLastDay.
  day_number = static_cast<int32_t>((static_cast<long double>(seconds) + 0.0001L) / 86400.0L);
  return true;
}

void secsToDate(double seconds, const void *pattern, const PLI_DESCRIPTOR *pattern_descriptor,
                void *target, const PLI_DESCRIPTOR *target_descriptor) {
  int32_t number = ORXPBDVP(pattern, pattern_descriptor);
  if (number == 0) {
    pliRaiseDateError(4);
    return;
  }
  int32_t day_number = 0;
  // The error is already raised, so the target is left as it was.
  if (!secondsToDay(seconds, day_number))
    return;
  long double s = seconds;
  writeDate(number, day_number, &s, target, target_descriptor);
}

double secs(const void *date, const PLI_DESCRIPTOR *descriptor, const void *pattern,
            const PLI_DESCRIPTOR *pattern_descriptor, int32_t window) {
  int32_t number = ORXPBDVP(pattern, pattern_descriptor);
  if (number == 0) {
    pliRaiseDateError(4);
    return 0;
  }
  if (number == 1)
    return ORXPBDS1(date, descriptor);
  int32_t day_number = 0;
  if (!patternDays(date, descriptor, number, window, 17, day_number))
    return 0;
  // Patterns other than 1 carry no time, so the result is midnight: day 2 gives 172800.
  return static_cast<double>(static_cast<long double>(day_number) * 86400.0L);
}

void daysToDate(int32_t day_number, const void *pattern, const PLI_DESCRIPTOR *pattern_descriptor,
                void *target, const PLI_DESCRIPTOR *target_descriptor) {
  int32_t number = ORXPBDVP(pattern, pattern_descriptor);
  if (number == 0) {
    pliRaiseDateError(4);
    return;
  }
  // Checked before writeDate, because ORXPBDC1 would leave the text unset for a day outside the
  // range.
  if (day_number < 1 || day_number > kLastDay) {
    pliRaiseDateError(8);
    return;
  }
  writeDate(number, day_number, nullptr, target, target_descriptor);
}

} // namespace

extern "C" {

// Needs at least 17 characters and reads the last 17 of a longer string.
int32_t ORXPBDD1(const void *date, const PLI_DESCRIPTOR *descriptor) {
  char s[17];
  if (pliDateTail(date, descriptor, 17, s) < 0) {
    pliRaiseDateError(16);
    return 0;
  }
  return daysOfPattern1(s);
}

// The fixed window of 1900 puts two-digit years in 1900 to 1999.
int32_t ORXPBDD2(const void *date, const PLI_DESCRIPTOR *descriptor, const void *pattern,
                 const PLI_DESCRIPTOR *pattern_descriptor) {
  return days(date, descriptor, pattern, pattern_descriptor, 1900);
}

int32_t ORXPBDD3(const void *date, const PLI_DESCRIPTOR *descriptor, const void *pattern,
                 const PLI_DESCRIPTOR *pattern_descriptor, int32_t window) {
  return days(date, descriptor, pattern, pattern_descriptor, window);
}

// Writes exactly 17 characters with no terminator, or none at all when the day is out of range.
void ORXPBDC1(int32_t day_number, char *target17) {
  if (day_number < 1 || day_number > kLastDay) {
    pliRaiseDateError(8);
    return;
  }
  PLI_DATE d = pliDaysToDate(day_number);
  pliPutDigits(target17, d.year, 4);
  pliPutDigits(target17 + 4, d.month, 2);
  pliPutDigits(target17 + 6, d.day, 2);
  // A day number has no time, so the nine characters for hours to milliseconds become zeros.
  std::memset(target17 + 8, '0', 9);
}

void ORXPBDC2(int32_t day_number, const void *pattern, const PLI_DESCRIPTOR *pattern_descriptor,
              void *target, const PLI_DESCRIPTOR *target_descriptor) {
  daysToDate(day_number, pattern, pattern_descriptor, target, target_descriptor);
}

// The unnamed argument is ignored, since a four-digit year is at hand when the date is written;
// the result equals that of ORXPBDC2.
void ORXPBDC3(int32_t day_number, const void *pattern, const PLI_DESCRIPTOR *pattern_descriptor,
              int32_t, void *target, const PLI_DESCRIPTOR *target_descriptor) {
  daysToDate(day_number, pattern, pattern_descriptor, target, target_descriptor);
}

// Sunday is 1 and Saturday 7. Day 1, Friday 1582-10-15, gives 5 % 7 + 1 = 6, and day 3 gives 7 % 7
// + 1 = 1. The day number is not checked here.
int32_t ORXPBDW1(int32_t day_number) { return (day_number + 4) % 7 + 1; }

double ORXPBDS1(const void *date, const PLI_DESCRIPTOR *descriptor) {
  char s[17];
  if (pliDateTail(date, descriptor, 17, s) < 0) {
    pliRaiseDateError(17);
    return 0;
  }
  int year = digitsOf(s, 4), month = digitsOf(s + 4, 2), day = digitsOf(s + 6, 2);
  int hh = digitsOf(s + 8, 2), mi = digitsOf(s + 10, 2), ss = digitsOf(s + 12, 2),
      ms = digitsOf(s + 14, 3);
  // The first bad field from the left decides the detail, and the milliseconds share 13 with the
  // seconds. Calendar checks such as 30 February come later, in pliDateToDays.
  int detail = year < 0                      ? 7
               : month < 0                   ? 6
               : day < 0                     ? 5
               : hh < 0 || hh > 23           ? 15
               : mi < 0 || mi > 59           ? 14
               : ss < 0 || ss > 59 || ms < 0 ? 13
                                             : 0;
  if (detail != 0) {
    pliRaiseDateError(detail);
    return 0;
  }
  return secondsOf(pliDateToDays(year, month, day), hh, mi, ss, ms);
}

double ORXPBDS2(const void *date, const PLI_DESCRIPTOR *descriptor, const void *pattern,
                const PLI_DESCRIPTOR *pattern_descriptor) {
  return secs(date, descriptor, pattern, pattern_descriptor, 1900);
}

double ORXPBDS3(const void *date, const PLI_DESCRIPTOR *descriptor, const void *pattern,
                const PLI_DESCRIPTOR *pattern_descriptor, int32_t window) {
  return secs(date, descriptor, pattern, pattern_descriptor, window);
}

void ORXPBDR1(double seconds, char *target17) {
  int32_t day_number = 0;
  if (!secondsToDay(seconds, day_number))
    return;
  // Describes the caller's 17 bytes as a plain character string so that writeDate can be reused;
  // with no flags set, the text is stored in ASCII.
  PLI_DESCRIPTOR t{};
  t.str.cls = 2;
  t.str.form = PLI_FORM_CHAR;
  t.str.length = 17;
  long double s = seconds;
  writeDate(1, day_number, &s, target17, &t);
}

void ORXPBDR2(double seconds, const void *pattern, const PLI_DESCRIPTOR *pattern_descriptor,
              void *target, const PLI_DESCRIPTOR *target_descriptor) {
  secsToDate(seconds, pattern, pattern_descriptor, target, target_descriptor);
}

void ORXPBDR3(double seconds, const void *pattern, const PLI_DESCRIPTOR *pattern_descriptor,
              int32_t, void *target, const PLI_DESCRIPTOR *target_descriptor) {
  secsToDate(seconds, pattern, pattern_descriptor, target, target_descriptor);
}

int32_t ORXPBDD0() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return pliDateToDays(now.wYear, now.wMonth, now.wDay);
}

double ORXPBDS0() {
  // One clock reading supplies both date and time, so midnight can't fall between them.
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return secondsOf(pliDateToDays(now.wYear, now.wMonth, now.wDay), now.wHour, now.wMinute,
                   now.wSecond, now.wMilliseconds);
}

int32_t ORXPBDW0() { return ORXPBDW1(ORXPBDD0()); }

} // extern "C"
