// CreateMutexA, OpenMutexA and ReleaseMutex.
#include "threads/sync_state.h"
#include "win32/sync.h"

using namespace win32;

extern "C" HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL initial_owner, LPCSTR name) {
  SyncState initial;
  initial.kind = SyncKind::Mutex;
  // The owner is part of the initial state, so a new mutex is already held at depth 1 before
  // another thread can reach it.
  if (initial_owner) {
    Identity self = current_identity();
    initial.owner_pid = self.pid;
    initial.owner_tid = self.tid;
    initial.owner_start = self.start;
    initial.recursion = 1;
  }
  return create_sync_object(name, initial);
}

extern "C" HANDLE OpenMutexA(DWORD, BOOL, LPCSTR name) {
  return open_named_sync_object(name, SyncKind::Mutex);
}

extern "C" BOOL ReleaseMutex(HANDLE handle) {
  auto mutex = lookup_sync(handle, SyncKind::Mutex);
  if (!mutex)
    return FALSE;
  Identity self = current_identity();
  DomainLock guard(mutex->domain());
  SyncState &s = mutex->state();
  // The start time tells this process from an earlier one that had the same pid.
  if (s.owner_pid != self.pid || s.owner_tid != self.tid || s.owner_start != self.start) {
    SetLastError(ERROR_NOT_OWNER);
    return FALSE;
  }
  // A thread that took the mutex three times must release it three times; just the last release
  // clears the owner and wakes waiters.
  if (--s.recursion == 0) {
    s.owner_pid = 0;
    s.owner_tid = 0;
    s.owner_start = 0;
    mutex->domain().changed(*mutex);
  }
  return TRUE;
}
