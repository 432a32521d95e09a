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
// Sets the wall-clock time the driven clock reports (milliseconds since 1970, UTC).
WINBASEAPI void WINAPI OrxClockSetEpochMs(ULONGLONG epoch_ms);
