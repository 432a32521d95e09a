// Critical sections on a recursive pthread mutex held in the CRITICAL_SECTION.
#include "win32/sync.h"

#include <pthread.h>

namespace {

// The mutex is built in place in the caller's section, so a platform where it does not fit must
// fail to compile.
static_assert(sizeof(pthread_mutex_t) <= sizeof(CRITICAL_SECTION));
static_assert(alignof(pthread_mutex_t) <= alignof(CRITICAL_SECTION));

pthread_mutex_t *lock_of(LPCRITICAL_SECTION section) {
  return reinterpret_cast<pthread_mutex_t *>(section->opaque);
}

} // namespace

extern "C" void InitializeCriticalSection(LPCRITICAL_SECTION section) {
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  // Lets the owning thread enter again instead of deadlocking on itself; each entry then needs its
  // own LeaveCriticalSection before another thread gets in.
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(lock_of(section), &attr);
  pthread_mutexattr_destroy(&attr);
}

extern "C" void EnterCriticalSection(LPCRITICAL_SECTION section) {
  pthread_mutex_lock(lock_of(section));
}

extern "C" BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section) {
  // Never blocks: a section held by another thread gives FALSE, while the owner succeeds and goes
  // one level deeper.
  return pthread_mutex_trylock(lock_of(section)) == 0 ? TRUE : FALSE;
}

extern "C" void LeaveCriticalSection(LPCRITICAL_SECTION section) {
  pthread_mutex_unlock(lock_of(section));
}

extern "C" void DeleteCriticalSection(LPCRITICAL_SECTION section) {
  pthread_mutex_destroy(lock_of(section));
}
