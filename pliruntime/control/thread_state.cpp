// The calling thread's condition anchor and the run time's process-wide locks.
// The single-thread library keeps the anchor in ORX_TIA and takes no lock.
#include "internal.h"

#ifdef PLI_MULTITHREAD
#include "pli_threads.h"

#include "win32/process.h"
#include "win32/sync.h"

#include <cstdlib>
#include <mutex>
#include <unordered_set>
#endif

namespace {

#ifdef PLI_MULTITHREAD
DWORD g_anchor_slot = TLS_OUT_OF_INDEXES;
HANDLE g_locks[4] = {};

DWORD anchor_slot() {
  // Made once, on the thread that first reaches the run time; kept until the
  // process ends so that threads still running after ORXTERM find theirs.
  static const DWORD slot = [] {
    g_anchor_slot = TlsAlloc();
    return g_anchor_slot;
  }();
  return slot;
}

// Every thread's anchor, kept until its thread body ends or the process does.
std::mutex &anchors_mutex() {
  static std::mutex mutex;
  return mutex;
}
std::unordered_set<void *> &live_anchors() {
  static auto *anchors = new std::unordered_set<void *>();
  return *anchors;
}

HANDLE lock_handle(pli::RunTimeLock lock) {
  static const bool made = [] {
    for (HANDLE &h : g_locks)
      h = CreateMutexA(nullptr, FALSE, nullptr);
    return true;
  }();
  (void)made;
  return g_locks[static_cast<int>(lock)];
}
#endif

} // namespace

namespace pli {

#ifdef PLI_MULTITHREAD
LockGuard::LockGuard(RunTimeLock lock) : handle_(lock_handle(lock)) {
  if (handle_ != nullptr)
    WaitForSingleObject(handle_, INFINITE);
}

LockGuard::~LockGuard() {
  if (handle_ != nullptr)
    ReleaseMutex(handle_);
}

std::recursive_mutex &allocator_mutex() {
  static std::recursive_mutex mutex;
  return mutex;
}
AllocatorGuard::AllocatorGuard() { allocator_mutex().lock(); }
AllocatorGuard::~AllocatorGuard() { allocator_mutex().unlock(); }
#else
LockGuard::LockGuard(RunTimeLock) {}
LockGuard::~LockGuard() = default;
AllocatorGuard::AllocatorGuard() = default;
AllocatorGuard::~AllocatorGuard() = default;
#endif

} // namespace pli

extern "C" {

#ifdef PLI_MULTITHREAD
PLI_THREAD_ANCHOR *pliGetThreadAnchor() {
  DWORD slot = anchor_slot();
  auto *anchor = static_cast<PLI_THREAD_ANCHOR *>(TlsGetValue(slot));
  if (anchor == nullptr) {
    // A thread the run time did not start gets its anchor on first use.
    anchor = static_cast<PLI_THREAD_ANCHOR *>(std::calloc(1, sizeof(PLI_THREAD_ANCHOR)));
    if (anchor == nullptr)
      std::abort();
    TlsSetValue(slot, anchor);
    std::lock_guard<std::mutex> guard(anchors_mutex());
    live_anchors().insert(anchor);
  }
  return anchor;
}

void pliDropThreadAnchor() {
  DWORD slot = anchor_slot();
  void *anchor = TlsGetValue(slot);
  TlsSetValue(slot, nullptr);
  if (anchor != nullptr) {
    // The environment-value buffer belongs to the thread alone.
    auto *own = static_cast<PLI_THREAD_ANCHOR *>(anchor);
    if (own->tia.getenv_buffer != nullptr)
      ORXPPGDB(-1, &own->tia.getenv_buffer);
  }
  {
    std::lock_guard<std::mutex> guard(anchors_mutex());
    live_anchors().erase(anchor);
  }
  std::free(anchor);
}

PLI_TIA *pliThreadTia() {
  PLI_TIA *tia = &pliGetThreadAnchor()->tia;
  if (tia->current == nullptr)
    ORXPERNG(); // a thread without records gets its pair
  return tia;
}
#else
PLI_TIA *pliThreadTia() { return &ORX_TIA; }
#endif

} // extern "C"
