// Time calls: the tick count, the drivable clock, system and local time, FILETIME conversions.
#pragma once

#include "win32/base.h"

struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;
  WORD wDayOfWeek;
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};
typedef SYSTEMTIME *LPSYSTEMTIME;

struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};
typedef FILETIME *LPFILETIME;

// Milliseconds since an arbitrary start; wraps after 49.7 days as on Win32.
WINBASEAPI DWORD WINAPI GetTickCount(void);

// Test control of the clock: in driven mode the clock stands still until a
// test advances it; timers and GetTickCount follow it. Real time otherwise.
WINBASEAPI void WINAPI OrxClockDrive(BOOL driven);
WINBASEAPI void WINAPI OrxClockAdvance(DWORD milliseconds);
// With the clock driven and this set, Sleep advances the clock by its time
// instead of waiting (a test sees how long a program slept at once).
WINBASEAPI void WINAPI OrxClockSleepAdvances(BOOL advances);
// Sets the wall-clock time the driven clock reports (milliseconds since 1970,
// UTC); switches to driven mode when the clock runs in real time.
WINBASEAPI void WINAPI OrxClockSetEpochMs(ULONGLONG epoch_ms);

// Time of day from the same clock. Local time follows TZ.
WINBASEAPI void WINAPI GetSystemTime(LPSYSTEMTIME time);
WINBASEAPI void WINAPI GetLocalTime(LPSYSTEMTIME time);
WINBASEAPI void WINAPI GetSystemTimeAsFileTime(LPFILETIME time);

// FILETIME counts 100-nanosecond intervals since 1601-01-01 UTC. The
// conversions answer FALSE (ERROR_INVALID_PARAMETER) for values out of range.
WINBASEAPI BOOL WINAPI FileTimeToSystemTime(const FILETIME *file_time,
                                            LPSYSTEMTIME system_time);
WINBASEAPI BOOL WINAPI SystemTimeToFileTime(const SYSTEMTIME *system_time,
                                            LPFILETIME file_time);
WINBASEAPI BOOL WINAPI FileTimeToLocalFileTime(const FILETIME *file_time,
                                               LPFILETIME local_time);
