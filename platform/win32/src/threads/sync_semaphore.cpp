// CreateSemaphoreA, OpenSemaphoreA and ReleaseSemaphore.
#include "threads/sync_state.h"
#include "win32/sync.h"

using namespace win32;

extern "C" HANDLE CreateSemaphoreA(LPSECURITY_ATTRIBUTES, LONG initial_count, LONG maximum_count,
                                   LPCSTR name) {
  // Establishes 0 <= count <= maximum, which ReleaseSemaphore and acquire then keep.
  if (maximum_count <= 0 || initial_count < 0 || initial_count > maximum_count) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  SyncState initial;
  initial.kind = SyncKind::Semaphore;
  initial.count = initial_count;
  initial.maximum = maximum_count;
  return create_sync_object(name, initial);
}

extern "C" HANDLE OpenSemaphoreA(DWORD, BOOL, LPCSTR name) {
  return open_named_sync_object(name, SyncKind::Semaphore);
}

extern "C" BOOL ReleaseSemaphore(HANDLE handle, LONG release_count, LPLONG previous_count) {
  auto semaphore = lookup_sync(handle, SyncKind::Semaphore);
  if (!semaphore)
    return FALSE;
  if (release_count <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DomainLock guard(semaphore->domain());
  SyncState &s = semaphore->state();
  // Compares with the room left because adding first could overflow. With count 3 and maximum 5,
  // releasing 3 exceeds the room of 2 and changes nothing.
  if (release_count > s.maximum - s.count) {
    SetLastError(ERROR_TOO_MANY_POSTS);
    return FALSE;
  }
  // Read under the lock, so it is exactly the count this release started from; a refused release
  // leaves it unwritten.
  if (previous_count)
    *previous_count = s.count;
  s.count += release_count;
  // Wakes all sleepers; each looks again under the lock, and those finding the count at zero go
  // back to sleep.
  semaphore->domain().changed(*semaphore);
  return TRUE;
}
