// The driven and real clocks, system time and FILETIME conversions.
#include "codepages_time/clock.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <random>

namespace {

// Switches to the driven clock for one scope. The destructor goes back to real time even when a
// failed ASSERT returns from the test early, so the next test does not start on a stopped clock.
struct DrivenClock {
  DrivenClock() { OrxClockDrive(TRUE); }
  ~DrivenClock() { OrxClockDrive(FALSE); }
};

TEST(TimeClock, DrivenClockStandsStillUntilAdvanced) {
  DrivenClock driven;
  const DWORD t0 = GetTickCount();
  const uint64_t e0 = win32::clock_epoch_ms();
  EXPECT_TRUE(win32::clock_is_driven());
  std::atomic<int> calls{0};
  int token = win32::clock_add_advance_listener([&] { ++calls; });
  timespec pause{0, 20 * 1000 * 1000};
  // Real time passes here, and the driven clock must not follow it.
  nanosleep(&pause, nullptr);
  EXPECT_EQ(GetTickCount(), t0);
  // One advance moves the tick count and the epoch time by the same amount and calls the listener
  // once, not once for each millisecond.
  OrxClockAdvance(1500);
  EXPECT_EQ(GetTickCount(), t0 + 1500);
  EXPECT_EQ(win32::clock_epoch_ms(), e0 + 1500);
  EXPECT_EQ(calls.load(), 1);
  // The listener refers to a local counter, so it must be removed before that goes out of scope.
  win32::clock_remove_advance_listener(token);
  OrxClockAdvance(1);
  EXPECT_EQ(calls.load(), 1);
}

TEST(TimeClock, RealClockMoves) {
  OrxClockDrive(FALSE);
  EXPECT_FALSE(win32::clock_is_driven());
  const uint64_t t0 = win32::clock_now_ms();
  timespec pause{0, 30 * 1000 * 1000};
  nanosleep(&pause, nullptr);
  // The bound is 5 ms below the pause of 30 ms.
  EXPECT_GE(win32::clock_now_ms(), t0 + 25);
  // In real time an advance is ignored: the clock moves by no more than the
  // time that passed around the call.
  const auto before = std::chrono::steady_clock::now();
  const uint64_t t1 = win32::clock_now_ms();
  OrxClockAdvance(100000);
  const uint64_t t2 = win32::clock_now_ms();
  const auto passed = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now() - before)
                          .count();
  // The extra 1 is for rounding to whole milliseconds: readings at 10.9 and 11.1 differ by 1,
  // though the 0.2 ms between them count as 0.
  EXPECT_LE(t2 - t1, static_cast<uint64_t>(passed) + 1);
  // The epoch clock reads the wall clock: it lies between two readings of it.
  auto wall_ms = [] {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::system_clock::now().time_since_epoch())
            .count());
  };
  // The order of the three readings matters: the epoch must be read between the two wall readings
  // for the bounds to hold.
  const uint64_t first = wall_ms();
  const uint64_t epoch = win32::clock_epoch_ms();
  const uint64_t last = wall_ms();
  EXPECT_GE(epoch, first);
  EXPECT_LE(epoch, last);
}

// SYSTEMTIME fields checked against the C library's gmtime_r.
TEST(TimeClock, SystemTimeAgreesWithGmtime) {
  DrivenClock driven;
  // A fixed seed gives the same times in every run, so a failure can be repeated.
  std::mt19937_64 rng(7);
  std::uniform_int_distribution<int64_t> dist(-11644473600LL,
                                              32503680000LL); // 1601..3000
  for (int i = 0; i < 2000; ++i) {
    const int64_t secs = i == 0 ? 951782400 /* 2000-02-29 */ : dist(rng);
    // Varies the milliseconds too: round 1 adds 37, and round 28 adds 1036 % 1000 = 36.
    const int64_t ms = secs * 1000 + (i * 37) % 1000;
    if (ms < 0)
      continue; // the driven clock holds times after 1970
    OrxClockSetEpochMs(static_cast<ULONGLONG>(ms));
    SYSTEMTIME st{};
    GetSystemTime(&st);
    const time_t t = static_cast<time_t>(secs);
    struct tm g {};
    ASSERT_NE(gmtime_r(&t, &g), nullptr);
    // The C library counts years from 1900 and months from 0, SYSTEMTIME from year 0 and month 1.
    ASSERT_EQ(st.wYear, g.tm_year + 1900) << secs;
    ASSERT_EQ(st.wMonth, g.tm_mon + 1);
    ASSERT_EQ(st.wDay, g.tm_mday);
    ASSERT_EQ(st.wDayOfWeek, g.tm_wday);
    ASSERT_EQ(st.wHour, g.tm_hour);
    ASSERT_EQ(st.wMinute, g.tm_min);
    ASSERT_EQ(st.wSecond, g.tm_sec);
    ASSERT_EQ(st.wMilliseconds, ms % 1000);
    FILETIME ft{};
    // The driven clock stands still, so this reads the same instant as GetSystemTime above. That
    // instant is a whole number of milliseconds, so converting the fields back must give exactly
    // the same ticks.
    GetSystemTimeAsFileTime(&ft);
    FILETIME back{};
    ASSERT_TRUE(SystemTimeToFileTime(&st, &back));
    ASSERT_EQ(back.dwLowDateTime, ft.dwLowDateTime);
    ASSERT_EQ(back.dwHighDateTime, ft.dwHighDateTime);
  }
}

TEST(TimeClock, FileTimeConversionsAndRanges) {
  struct Case {
    // Units of 100 ns since the start of 1601; the first case below is that start itself.
    ULONGLONG ticks;
    WORD year, month, day, hour, minute, second, ms;
    WORD dow;
  };
  // 1970 begins 11644473600 seconds after 1601, times 10000000 ticks. A millisecond is 10000
  // ticks, so 9999 more still read as 0 ms and 10000 as 1. Weekdays count from Sunday as 0: 1970
  // began on a Thursday, 4.
  const Case cases[] = {
      {0, 1601, 1, 1, 0, 0, 0, 0, 1},
      {116444736000000000ULL, 1970, 1, 1, 0, 0, 0, 0, 4},
      {116444736000000000ULL + 9999, 1970, 1, 1, 0, 0, 0, 0, 4},
      {116444736000000000ULL + 10000, 1970, 1, 1, 0, 0, 0, 1, 4},
      {125911584000000000ULL, 2000, 1, 1, 0, 0, 0, 0, 6},
  };
  for (const Case &c : cases) {
    // The low half comes first; the cast keeps the lower 32 bits and the shift brings down the
    // upper ones.
    FILETIME ft{static_cast<DWORD>(c.ticks), static_cast<DWORD>(c.ticks >> 32)};
    SYSTEMTIME st{};
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &st));
    EXPECT_EQ(st.wYear, c.year);
    EXPECT_EQ(st.wMonth, c.month);
    EXPECT_EQ(st.wDay, c.day);
    EXPECT_EQ(st.wHour, c.hour);
    EXPECT_EQ(st.wMinute, c.minute);
    EXPECT_EQ(st.wSecond, c.second);
    EXPECT_EQ(st.wMilliseconds, c.ms);
    EXPECT_EQ(st.wDayOfWeek, c.dow);
  }
  // With its top bit set, the time is negative as a signed 64-bit number and is refused.
  FILETIME negative{0, 0x80000000u};
  SYSTEMTIME st{};
  SetLastError(0);
  EXPECT_FALSE(FileTimeToSystemTime(&negative, &st));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // The third field is the weekday, not the day. The other rows have a year before 1601, a month
  // 13, an hour 24 and 1000 milliseconds, each just past its range.
  const SYSTEMTIME bad[] = {
      {2001, 2, 0, 29, 0, 0, 0, 0}, // not a leap year
      {1600, 12, 0, 31, 0, 0, 0, 0}, {2000, 13, 0, 1, 0, 0, 0, 0},
      {2000, 1, 0, 1, 24, 0, 0, 0},  {2000, 1, 0, 1, 0, 0, 0, 1000},
  };
  for (const SYSTEMTIME &b : bad) {
    FILETIME out{};
    EXPECT_FALSE(SystemTimeToFileTime(&b, &out))
        << b.wYear << "-" << b.wMonth << "-" << b.wDay;
  }
  // 2000 is divisible by 400, so it has a 29 February. That day was a Tuesday, yet the weekday of
  // 0 does no harm: it is not checked.
  const SYSTEMTIME leap{2000, 2, 0, 29, 12, 0, 0, 0};
  FILETIME out{};
  EXPECT_TRUE(SystemTimeToFileTime(&leap, &out));
}

TEST(TimeClock, LocalTimeFollowsTz) {
  const char *old_tz = std::getenv("TZ");
  // Copied, because the pointer from getenv may no longer hold the old value once setenv has
  // changed the variable.
  std::string saved = old_tz ? old_tz : "";
  // In this notation a positive number lies west of Greenwich, so local time is UTC minus 5 hours.
  setenv("TZ", "EST5", 1); // a fixed offset of -5 hours
  tzset();
  {
    DrivenClock driven;
    OrxClockSetEpochMs(1700000000000ULL); // 2023-11-14 22:13:20 UTC
    SYSTEMTIME local{}, utc{};
    GetLocalTime(&local);
    GetSystemTime(&utc);
    EXPECT_EQ(utc.wHour, 22);
    // 22 - 5 = 17, still on the 14th, so the day does not change.
    EXPECT_EQ(local.wHour, 17);
    EXPECT_EQ(local.wDay, 14);
    FILETIME ft{}, lft{};
    GetSystemTimeAsFileTime(&ft);
    ASSERT_TRUE(FileTimeToLocalFileTime(&ft, &lft));
    // The two halves are joined first, since a borrow from the low half would be lost if they were
    // subtracted separately.
    const ULONGLONG a = (ULONGLONG(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    const ULONGLONG b =
        (ULONGLONG(lft.dwHighDateTime) << 32) | lft.dwLowDateTime;
    // Five hours in ticks of 100 ns: 18000 seconds times 10000000.
    EXPECT_EQ(a - b, 5ULL * 3600 * 10000000);
  }
  // A TZ that was not set is removed again, since a variable set to nothing is not the same as
  // none.
  if (old_tz)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  // Makes the C library take up the restored zone, so later tests do not run five hours off.
  tzset();
}

} // namespace
