// The process environment and command line.
#pragma once

#include "win32/base.h"

typedef char *LPCH;

// Names match exactly first, then without regard to case, as on Win32. The
// value's length without the NUL, the size needed when BUFFER is too small,
// or 0 with ERROR_ENVVAR_NOT_FOUND.
WINBASEAPI DWORD WINAPI GetEnvironmentVariableA(LPCSTR name, LPSTR buffer,
                                                DWORD size);
// A NULL value removes the variable.
WINBASEAPI BOOL WINAPI SetEnvironmentVariableA(LPCSTR name, LPCSTR value);
// Replaces each %NAME% of a defined variable; others stay as written. Answers
// the size of the result with its NUL (the size needed when it does not fit).
WINBASEAPI DWORD WINAPI ExpandEnvironmentStringsA(LPCSTR source, LPSTR buffer,
                                                  DWORD size);
// The command line rebuilt from the program's arguments; arguments holding
// blanks, tabs or quotes (or empty ones) are quoted by the Windows rules.
WINBASEAPI LPSTR WINAPI GetCommandLineA(void);
// "NAME=VALUE" strings, each ended by a NUL, then one more NUL; sorted by
// upper-cased name. Free with FreeEnvironmentStringsA.
WINBASEAPI LPCH WINAPI GetEnvironmentStrings(void);
WINBASEAPI BOOL WINAPI FreeEnvironmentStringsA(LPCH block);
// Reports Windows NT 4.0 (major 4, minor 0, build 1381).
WINBASEAPI DWORD WINAPI GetVersion(void);
