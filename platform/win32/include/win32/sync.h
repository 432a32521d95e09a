// Events, mutexes, semaphores, waits, critical sections, interlocked
// operations and Sleep. Named objects are shared between processes of one
// user within the namespace given by ORX_OBJECT_NAMESPACE.
#pragma once

#include "win32/base.h"

#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED 0x00000080u
#define WAIT_ABANDONED_0 0x00000080u
#define WAIT_TIMEOUT 258u
#define WAIT_FAILED 0xFFFFFFFFu
#define MAXIMUM_WAIT_OBJECTS 64

#ifndef SYNCHRONIZE
#define SYNCHRONIZE 0x00100000u
#endif
#ifndef STANDARD_RIGHTS_REQUIRED
#define STANDARD_RIGHTS_REQUIRED 0x000F0000u
#endif
#define EVENT_MODIFY_STATE 0x0002u
#define EVENT_ALL_ACCESS 0x001F0003u
#define MUTEX_MODIFY_STATE 0x0001u
#define MUTEX_ALL_ACCESS 0x001F0001u
#define SEMAPHORE_MODIFY_STATE 0x0002u
#define SEMAPHORE_ALL_ACCESS 0x001F0003u

WINBASEAPI HANDLE WINAPI CreateEventA(LPSECURITY_ATTRIBUTES attributes,
                                      BOOL manual_reset, BOOL initial_state,
                                      LPCSTR name);
WINBASEAPI HANDLE WINAPI OpenEventA(DWORD access, BOOL inherit, LPCSTR name);
WINBASEAPI BOOL WINAPI SetEvent(HANDLE event);
WINBASEAPI BOOL WINAPI ResetEvent(HANDLE event);

WINBASEAPI HANDLE WINAPI CreateMutexA(LPSECURITY_ATTRIBUTES attributes,
                                      BOOL initial_owner, LPCSTR name);
WINBASEAPI HANDLE WINAPI OpenMutexA(DWORD access, BOOL inherit, LPCSTR name);
// FALSE with ERROR_NOT_OWNER when the calling thread does not own the mutex.
WINBASEAPI BOOL WINAPI ReleaseMutex(HANDLE mutex);

WINBASEAPI HANDLE WINAPI CreateSemaphoreA(LPSECURITY_ATTRIBUTES attributes,
                                          LONG initial_count,
                                          LONG maximum_count, LPCSTR name);
WINBASEAPI HANDLE WINAPI OpenSemaphoreA(DWORD access, BOOL inherit,
                                        LPCSTR name);
// FALSE with ERROR_TOO_MANY_POSTS (count unchanged) when the release would
// pass the maximum count.
WINBASEAPI BOOL WINAPI ReleaseSemaphore(HANDLE semaphore, LONG release_count,
                                        LPLONG previous_count);

// Waits use real time; a mutex whose owner ended answers WAIT_ABANDONED_0 + i.
WINBASEAPI DWORD WINAPI WaitForSingleObject(HANDLE handle, DWORD milliseconds);
WINBASEAPI DWORD WINAPI WaitForMultipleObjects(DWORD count,
                                               const HANDLE *handles,
                                               BOOL wait_all,
                                               DWORD milliseconds);
// Test support: the threads of this process asleep in a wait that includes
// HANDLE. A thread counts once its wait has found the objects not ready, so
// any change made after it is counted wakes it.
WINBASEAPI LONG WINAPI OrxWaitingThreads(HANDLE handle);

// Sleep(0) yields the processor.
WINBASEAPI void WINAPI Sleep(DWORD milliseconds);

// A recursive lock within one process. The storage is ours; callers only
// pass its address.
struct CRITICAL_SECTION {
  alignas(8) unsigned char opaque[64];
};
typedef CRITICAL_SECTION *LPCRITICAL_SECTION;

WINBASEAPI void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION section);
WINBASEAPI void WINAPI EnterCriticalSection(LPCRITICAL_SECTION section);
WINBASEAPI BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION section);
WINBASEAPI void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION section);
WINBASEAPI void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION section);

// Full-barrier atomic operations; each answers the value the Win32 call does.
WINBASEAPI LONG WINAPI InterlockedIncrement(LONG volatile *addend);
WINBASEAPI LONG WINAPI InterlockedDecrement(LONG volatile *addend);
WINBASEAPI LONG WINAPI InterlockedExchange(LONG volatile *target, LONG value);
WINBASEAPI LONG WINAPI InterlockedExchangeAdd(LONG volatile *addend,
                                              LONG value);
WINBASEAPI LONG WINAPI InterlockedCompareExchange(LONG volatile *destination,
                                                  LONG exchange,
                                                  LONG comparand);
