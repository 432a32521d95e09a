// IPHUtilMutexSem: a lock within the process or, named, between processes.
#include "iphexcpt.hpp"
#include "iphsem.hpp"
#include "iphtrace.hpp"

#include <ierrinfo.hpp>
#include <windows.h>

// Wraps one system mutex, unnamed for use inside the process or named to be shared between
// processes, and turns failures into exceptions. A constructor fills one of two handles; request,
// release and the destructor go over both and skip the null one. A successful request must be
// paired with a release from the same thread.
IPHUtilMutexSem::IPHUtilMutexSem() {
  IPHTrace trace("IPHUtilMutexSem::IPHUtilMutexSem()", 2, "");
  local_ = CreateMutexA(nullptr, FALSE, nullptr);
  if (local_ == nullptr)
    ITHROWSYSTEMERROR(GetLastError(), "CreateMutex");
}

IPHUtilMutexSem::IPHUtilMutexSem(const IString &name) {
  IPHTrace trace("IPHUtilMutexSem::IPHUtilMutexSem(const IString&)", 2, "");
  // If a mutex of this name already exists, this opens it instead of failing; that is how
  // processes meet.
  named_ = CreateMutexA(nullptr, FALSE, name.data());
  if (named_ == nullptr)
    ITHROWSYSTEMERROR(GetLastError(), "CreateMutex");
}

IPHUtilMutexSem::~IPHUtilMutexSem() {
  if (local_ != nullptr)
    CloseHandle(local_);
  if (named_ != nullptr)
    CloseHandle(named_);
}

void IPHUtilMutexSem::request(long milliseconds) {
  IPHTrace trace("IPHUtilMutexSem::request(long)", 2, "");
  // A negative time waits without limit, and 0 tries once without waiting.
  const DWORD limit = milliseconds < 0 ? INFINITE : static_cast<DWORD>(milliseconds);
  for (HANDLE lock : {local_, named_}) {
    if (lock == nullptr)
      continue;
    // An abandoned lock (its holder died) is ours now.
    const DWORD result = WaitForSingleObject(lock, limit);
    if (result == WAIT_OBJECT_0 || result == WAIT_ABANDONED)
      continue;
    if (result == WAIT_TIMEOUT)
      ITHROW(IPHSemaphoreTimeout("The lock was not obtained in time."));
    ITHROWSYSTEMERROR(GetLastError(), "WaitForSingleObject");
  }
}

void IPHUtilMutexSem::release() {
  IPHTrace trace("IPHUtilMutexSem::release()", 2, "");
  // Fails when the calling thread does not hold the lock.
  for (HANDLE lock : {local_, named_})
    if (lock != nullptr && !ReleaseMutex(lock))
      ITHROWSYSTEMERROR(GetLastError(), "ReleaseMutex");
}
