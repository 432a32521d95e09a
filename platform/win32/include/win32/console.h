// Console control events and processor faults.
#pragma once

#include "win32/base.h"

#define CTRL_C_EVENT 0
#define CTRL_BREAK_EVENT 1
#define CTRL_CLOSE_EVENT 2
#define CTRL_LOGOFF_EVENT 5
#define CTRL_SHUTDOWN_EVENT 6

typedef BOOL(WINAPI *PHANDLER_ROUTINE)(DWORD event);

// Adds (add TRUE) or removes a console control handler. The first call blocks
// SIGINT, SIGQUIT, SIGHUP and SIGTERM in the calling thread (call it before
// other threads start) and starts a watcher thread that takes them with
// sigwait: SIGINT is event 0, SIGQUIT 1, SIGHUP 2, SIGTERM 6. Of them, one
// ignored at that call (nohup, a background job) is left ignored. The routines
// run on that thread, newest first, until one answers TRUE; when none does,
// the process ends with exit code 128 plus the signal number.
WINBASEAPI BOOL WINAPI SetConsoleCtrlHandler(PHANDLER_ROUTINE routine, BOOL add);

// Sends the signal of EVENT (SIGINT for 0, SIGQUIT 1, SIGHUP 2, SIGTERM 5 and 6) to the process
// group GROUP (a process started with CREATE_NEW_PROCESS_GROUP), or to the caller's own group
// for 0.
WINBASEAPI BOOL WINAPI GenerateConsoleCtrlEvent(DWORD event, DWORD group);

// For a program ending: with STOP (TRUE) the programs still running in the console windows
// this process started with CREATE_NEW_CONSOLE are stopped as each window's own stop does (the
// window's Ctrl+C) and waited for, up to WAIT_MS; each window whose program has ended, its end
// shown, then closes on a key after this process has gone, as it does before. Always TRUE.
WINBASEAPI BOOL WINAPI OrxEndConsoles(BOOL stop, DWORD waitMs);

// Processor faults in place of structured exception frames: SIGSEGV, SIGBUS,
// SIGFPE and SIGILL are taken on an alternate stack; a fault in the calling
// thread's stack guard region is reported as a stack overflow. The callback
// runs in the signal handler and must not return (it ends the process).
#define ORX_FAULT_PROCESSOR 0
#define ORX_FAULT_STACK_OVERFLOW 1
typedef void (*OrxFaultCallback)(int kind);
// Installs the callback (null restores the default actions).
WINBASEAPI BOOL WINAPI OrxSetFaultHandler(OrxFaultCallback callback);
