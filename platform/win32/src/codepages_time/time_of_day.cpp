// Calendar time on the drivable clock, and FILETIME/SYSTEMTIME conversions.
#include "codepages_time/clock.h"
#include "codepages_time/time_convert.h"

#include "win32/time.h"

#include <ctime>

namespace win32 {
namespace {

// 100-ns ticks between 1601-01-01 and 1970-01-01.
constexpr int64_t kEpochDelta = 116444736000000000LL;
// A FILETIME tick is 100 ns, so 10,000 make a millisecond and 10,000,000 a second.
constexpr int64_t kTicksPerMs = 10000;
constexpr int64_t kTicksPerSecond = 10000000;

// Days since 1970-01-01 of a Gregorian date. Years are counted from March, so the leap day falls
// at the end of a year and needs no special case. For 1970-01-01, y becomes 1969, era 4, yoe 369,
// doy 306 and doe 135080; 584388 + 135080 - 719468 gives 0.
int64_t days_from_civil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  // Floors the division for negative years too, which keeps yoe within 0 to 399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

bool is_leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month must already be within 1 to 12, as it indexes the table.
int days_in_month(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && is_leap(y) ? 29 : days[m - 1];
}

} // namespace

uint64_t unix_ms_to_filetime(int64_t unix_ms) {
  return static_cast<uint64_t>(unix_ms * kTicksPerMs + kEpochDelta);
}

// Division truncates toward zero, so a part of a millisecond is dropped; ticks before 1970 give a
// negative or zero result.
int64_t filetime_to_unix_ms(uint64_t ticks) {
  return (static_cast<int64_t>(ticks) - kEpochDelta) / kTicksPerMs;
}

uint64_t filetime_value(const FILETIME &ft) {
  return (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

FILETIME make_filetime(uint64_t ticks) {
  return FILETIME{static_cast<DWORD>(ticks & 0xFFFFFFFFu),
                  static_cast<DWORD>(ticks >> 32)};
}

// Leaves st untouched when it returns false, because both refusals come before the first
// assignment.
bool ticks_to_systemtime(uint64_t ticks, SYSTEMTIME &st) {
  // Win32 refuses values with the top bit set.
  if (ticks >> 63)
    return false;
  const int64_t ticks_since_1970 = static_cast<int64_t>(ticks) - kEpochDelta;
  int64_t seconds = ticks_since_1970 / kTicksPerSecond;
  int64_t rest = ticks_since_1970 % kTicksPerSecond;
  // Division truncates toward zero, so moments before 1970 leave a negative remainder, which is
  // borrowed back here. One tick before 1970 gives rest 9999999 and seconds -1, and the same step
  // below makes that 23:59:59 of day -1.
  if (rest < 0) {
    rest += kTicksPerSecond;
    --seconds;
  }
  int64_t days = seconds / 86400;
  int64_t secs_of_day = seconds % 86400;
  if (secs_of_day < 0) {
    secs_of_day += 86400;
    --days;
  }
  // Civil date from days since 1970 (proleptic Gregorian).
  const int64_t z = days + 719468;
  // An era is 400 years or 146097 days, after which the calendar repeats.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes out the leap days so that a division by 365 gives the year. On the last day of an era,
  // doe 146096, it is (146096 - 100 + 4 - 1) / 365 = 399, where plain division would give 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Month counted from March as 0. Day 306 gives mp 10, which is January, and d = 306 - 306 + 1 =
  // 1.
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  // January and February belong to the March-based year before, hence the added one.
  const int64_t y = static_cast<int64_t>(yoe) + era * 400 + (m <= 2);
  // 30827 is the last year a SYSTEMTIME may hold; 63-bit ticks reach a little into 30828.
  if (y > 30827)
    return false;
  st.wYear = static_cast<WORD>(y);
  st.wMonth = static_cast<WORD>(m);
  st.wDay = static_cast<WORD>(d);
  // 1970-01-01 was a Thursday.
  int64_t dow = (days + 4) % 7;
  // The remainder is negative for days before 1970. 1601-01-01 is day -134774, which leaves -6 and
  // becomes 1, a Monday.
  st.wDayOfWeek = static_cast<WORD>(dow < 0 ? dow + 7 : dow);
  st.wHour = static_cast<WORD>(secs_of_day / 3600);
  st.wMinute = static_cast<WORD>(secs_of_day / 60 % 60);
  st.wSecond = static_cast<WORD>(secs_of_day % 60);
  st.wMilliseconds = static_cast<WORD>(rest / kTicksPerMs);
  return true;
}

bool systemtime_to_ticks(const SYSTEMTIME &st, uint64_t &ticks) {
  // The month is checked before days_in_month uses it as an index. The day of the week is not
  // looked at, since the date determines it.
  if (st.wYear < 1601 || st.wYear > 30827 || st.wMonth < 1 || st.wMonth > 12 ||
      st.wDay < 1 || st.wDay > days_in_month(st.wYear, st.wMonth) ||
      st.wHour > 23 || st.wMinute > 59 || st.wSecond > 59 ||
      st.wMilliseconds > 999)
    return false;
  const int64_t days = days_from_civil(st.wYear, st.wMonth, st.wDay);
  const int64_t ms =
      ((days * 86400 + st.wHour * 3600 + st.wMinute * 60 + st.wSecond) * 1000) +
      st.wMilliseconds;
  ticks = unix_ms_to_filetime(ms);
  return true;
}

// Seconds east of UTC at that very moment, so daylight saving follows the date asked about and not
// today's.
int64_t local_offset_seconds(int64_t unix_seconds) {
  const time_t t = static_cast<time_t>(unix_seconds);
  struct tm local {};
  // A time the C library cannot break down is treated as UTC.
  if (localtime_r(&t, &local) == nullptr)
    return 0;
  return local.tm_gmtoff;
}

} // namespace win32

using namespace win32;

extern "C" void GetSystemTimeAsFileTime(LPFILETIME time) {
  *time = make_filetime(
      unix_ms_to_filetime(static_cast<int64_t>(clock_epoch_ms())));
}

extern "C" void GetSystemTime(LPSYSTEMTIME time) {
  ticks_to_systemtime(
      unix_ms_to_filetime(static_cast<int64_t>(clock_epoch_ms())), *time);
}

extern "C" void GetLocalTime(LPSYSTEMTIME time) {
  const auto ms = static_cast<int64_t>(clock_epoch_ms());
  const int64_t offset = local_offset_seconds(ms / 1000);
  // Shifts the moment by the offset and then splits it as if it were UTC, which yields the local
  // wall clock.
  ticks_to_systemtime(unix_ms_to_filetime(ms + offset * 1000), *time);
}

extern "C" BOOL FileTimeToSystemTime(const FILETIME *file_time,
                                     LPSYSTEMTIME system_time) {
  // The null checks come first, so the dereferences after them are reached only with valid
  // pointers. The conversion itself fails for ticks with the top bit set.
  if (file_time == nullptr || system_time == nullptr ||
      !ticks_to_systemtime(filetime_value(*file_time), *system_time)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return TRUE;
}

extern "C" BOOL SystemTimeToFileTime(const SYSTEMTIME *system_time,
                                     LPFILETIME file_time) {
  uint64_t ticks = 0;
  // ticks is written only by a successful conversion, and the caller's FILETIME is not touched on
  // failure.
  if (system_time == nullptr || file_time == nullptr ||
      !systemtime_to_ticks(*system_time, ticks)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *file_time = make_filetime(ticks);
  return TRUE;
}

extern "C" BOOL FileTimeToLocalFileTime(const FILETIME *file_time,
                                        LPFILETIME local_time) {
  if (file_time == nullptr || local_time == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const uint64_t ticks = filetime_value(*file_time);
  // West of UTC the offset is negative; cast to unsigned, it still subtracts correctly because the
  // addition wraps modulo 2^64.
  const int64_t offset =
      local_offset_seconds(filetime_to_unix_ms(ticks) / 1000);
  *local_time =
      make_filetime(ticks + static_cast<uint64_t>(offset * kTicksPerSecond));
  return TRUE;
}
