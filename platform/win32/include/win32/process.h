// Threads, thread-local storage and processes.
#pragma once

#include "win32/base.h"

#define STILL_ACTIVE 259
#define TLS_OUT_OF_INDEXES 0xFFFFFFFFu

#ifndef SYNCHRONIZE
#define SYNCHRONIZE 0x00100000u
#endif
#ifndef STANDARD_RIGHTS_REQUIRED
#define STANDARD_RIGHTS_REQUIRED 0x000F0000u
#endif
#define PROCESS_TERMINATE 0x0001u
#define PROCESS_QUERY_INFORMATION 0x0400u
#define PROCESS_ALL_ACCESS 0x001FFFFFu

// Creation flags and start-up flags callers pass; a separate virtual machine
// and priority classes have no meaning here and are ignored.
// A native program that draws no windows gets a console of its own: on a
// display a terminal window titled lpTitle (the program's name when empty),
// none when STARTF_USESHOWWINDOW gives SW_HIDE; without a display it shares
// this process's standard handles.
#define CREATE_NEW_CONSOLE 0x00000010u
// The program starts in a process group of its own, whose number is its process identifier
// (for GenerateConsoleCtrlEvent).
#define CREATE_NEW_PROCESS_GROUP 0x00000200u
#define NORMAL_PRIORITY_CLASS 0x00000020u
#define CREATE_SEPARATE_WOW_VDM 0x00000800u
#define STARTF_USESHOWWINDOW 0x00000001u

typedef DWORD(WINAPI *LPTHREAD_START_ROUTINE)(LPVOID parameter);

// A stack size below the default gives the default stack.
WINBASEAPI HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T stack_size,
                                      LPTHREAD_START_ROUTINE start_address, LPVOID parameter,
                                      DWORD creation_flags, LPDWORD thread_id);
// Ends the calling thread (its frames are unwound); its handle becomes
// signalled.
WINBASEAPI [[noreturn]] void WINAPI ExitThread(DWORD exit_code);
WINBASEAPI BOOL WINAPI GetExitCodeThread(HANDLE thread, LPDWORD exit_code);
WINBASEAPI DWORD WINAPI GetCurrentThreadId(void);
WINBASEAPI HANDLE WINAPI GetCurrentThread(void);

WINBASEAPI DWORD WINAPI TlsAlloc(void);
WINBASEAPI BOOL WINAPI TlsFree(DWORD index);
// Answers 0 with ERROR_SUCCESS for a slot that holds 0.
WINBASEAPI LPVOID WINAPI TlsGetValue(DWORD index);
WINBASEAPI BOOL WINAPI TlsSetValue(DWORD index, LPVOID value);

struct STARTUPINFOA {
  DWORD cb;
  LPSTR lpReserved;
  LPSTR lpDesktop;
  LPSTR lpTitle;
  DWORD dwX;
  DWORD dwY;
  DWORD dwXSize;
  DWORD dwYSize;
  DWORD dwXCountChars;
  DWORD dwYCountChars;
  DWORD dwFillAttribute;
  DWORD dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  LPBYTE lpReserved2;
  HANDLE hStdInput;
  HANDLE hStdOutput;
  HANDLE hStdError;
};
typedef STARTUPINFOA *LPSTARTUPINFOA;

struct PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
};
typedef PROCESS_INFORMATION *LPPROCESS_INFORMATION;

// Starts a program without a shell: the command line is split into arguments
// by the Windows rules; without an application name its first word is looked
// for beside this program, in the current directory, then along PATH. The
// environment block ("NAME=value\0...\0\0") replaces the caller's when given.
WINBASEAPI BOOL WINAPI CreateProcessA(LPCSTR application_name, LPSTR command_line,
                                      LPSECURITY_ATTRIBUTES process_attributes,
                                      LPSECURITY_ATTRIBUTES thread_attributes, BOOL inherit_handles,
                                      DWORD creation_flags, LPVOID environment,
                                      LPCSTR current_directory, LPSTARTUPINFOA startup_info,
                                      LPPROCESS_INFORMATION process_information);
// CreateProcessA for a native program that must not outlive the thread that starts it and waits
// for it: the program is sent SIGTERM when that thread ends, however its process ends (killed
// outright too), as a build program's job ends the build's processes with it. Takes FLAGS'
// CREATE_NEW_PROCESS_GROUP; no console of its own.
WINBASEAPI BOOL WINAPI OrxCreateTiedProcessA(LPCSTR application_name, LPSTR command_line,
                                             DWORD flags, LPVOID environment,
                                             LPCSTR current_directory, LPSTARTUPINFOA startup_info,
                                             LPPROCESS_INFORMATION information);
WINBASEAPI BOOL WINAPI GetExitCodeProcess(HANDLE process, LPDWORD exit_code);
WINBASEAPI BOOL WINAPI TerminateProcess(HANDLE process, UINT exit_code);
// Ends the process at once (no clean-up); the system keeps the low 8 bits.
WINBASEAPI [[noreturn]] void WINAPI ExitProcess(UINT exit_code);
// Fails with ERROR_INVALID_PARAMETER when no such process runs.
WINBASEAPI HANDLE WINAPI OpenProcess(DWORD access, BOOL inherit, DWORD process_id);
WINBASEAPI DWORD WINAPI GetCurrentProcessId(void);
WINBASEAPI HANDLE WINAPI GetCurrentProcess(void);
