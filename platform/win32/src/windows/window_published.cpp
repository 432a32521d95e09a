// Windows of every process of the named-object namespace: each window core
// publishes its windows (handle, parent, process, thread, class) in one
// shared table, which EnumWindows, EnumChildWindows, GetClassNameA and
// GetWindowThreadProcessId read for windows of other processes. Entries of
// processes that died are skipped and their slots taken again.
#include "named_objects/named_table.h"
#include "windows/window_state.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace win32::window {

namespace {

// Lists windows in a fixed array of slots in shared memory, without a lock between processes: the
// atomic handle of each slot tells whether it is free, being written or readable. Publishing
// claims a slot, fills it and stores the handle last; readers copy the live slots into a private,
// sorted snapshot and work from that. The enumeration calls and the lookups for windows of other
// processes all go through this snapshot.
constexpr size_t kSlots = 4096;
constexpr size_t kClassSize = 64;
constexpr uint32_t kClaimed = 1; // a slot being written: no handle is odd

struct Slot {
  // Guards the plain fields below it: they are meaningful only while this holds a real handle.
  std::atomic<uint32_t> handle; // 0 free, kClaimed being written
  uint32_t parent;
  int32_t pid;
  uint32_t thread;
  char cls[kClassSize];
};

struct Table {
  std::atomic<uint32_t> users;
  uint32_t unused;
  Slot slots[kSlots];
};
// A lock-free atomic works on the shared memory itself; one built on a lock would rely on a lock
// private to each process.
static_assert(std::atomic<uint32_t>::is_always_lock_free);

std::string &segment_name() {
  static std::string name = win32::namespace_segment_name() + "-windowlist";
  return name;
}

// Set once the mapping succeeds, so the exit handler has nothing to undo after a failed attach.
Table *attached = nullptr;

void detach() {
  if (!attached)
    return;
  // A process that was killed counts as a user for ever: no other mapping
  // left means none.
  if (attached->users.fetch_sub(1) == 1 || !win32::segment_mapped_elsewhere(segment_name()))
    ::shm_unlink(segment_name().c_str());
}

Table *table() {
  // Runs once per process. A failure is kept as well: later calls get null again without another
  // try, and publishing and listing then do nothing.
  static Table *shared = []() -> Table * {
    int fd = ::shm_open(segment_name().c_str(), O_RDWR | O_CREAT, 0600);
    if (fd < 0)
      return nullptr;
    struct stat info {};
    // Only a segment that is too small is grown, so entries of processes already attached stay.
    // The added bytes read as zero, which makes each new slot free and the user count 0.
    if (::fstat(fd, &info) != 0 || (info.st_size < static_cast<off_t>(sizeof(Table)) &&
                                    ::ftruncate(fd, static_cast<off_t>(sizeof(Table))) != 0)) {
      ::close(fd);
      return nullptr;
    }
    void *memory = ::mmap(nullptr, sizeof(Table), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    if (memory == MAP_FAILED)
      return nullptr;
    attached = static_cast<Table *>(memory);
    attached->users.fetch_add(1);
    std::atexit(detach);
    return attached;
  }();
  return shared;
}

// Signal 0 delivers nothing and only tests for the process. An error other than ESRCH, such as
// EPERM for a process of another user, still means that it exists.
bool alive(int32_t pid) { return pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH; }

struct Published {
  uint32_t handle, parent;
  int32_t pid;
  uint32_t thread;
  std::string cls;
};

// A copy of every live entry, by handle (the creation order).
std::vector<Published> snapshot() {
  std::vector<Published> out;
  Table *t = table();
  if (!t)
    return out;
  for (Slot &slot : t->slots) {
    const uint32_t handle = slot.handle.load(std::memory_order_acquire);
    if (handle <= kClaimed || !alive(slot.pid))
      continue;
    Published p{handle, slot.parent, slot.pid, slot.thread,
                std::string(slot.cls, strnlen(slot.cls, kClassSize))};
    // The fields were copied without a lock, so the copy is kept only if the handle is still the
    // same; a slot freed or claimed in the meantime is dropped.
    if (slot.handle.load(std::memory_order_acquire) == handle)
      out.push_back(std::move(p));
  }
  std::sort(out.begin(), out.end(),
            [](const Published &a, const Published &b) { return a.handle < b.handle; });
  return out;
}

bool find_published(HWND window, Published &found) {
  const auto wanted = static_cast<uint32_t>(key(window));
  for (Published &p : snapshot())
    if (p.handle == wanted) {
      found = std::move(p);
      return true;
    }
  return false;
}

} // namespace

void publish_window(HWND window, HWND parent, DWORD thread, const std::string &cls) {
  Table *t = table();
  if (!t)
    return;
  for (Slot &slot : t->slots) {
    uint32_t seen = slot.handle.load(std::memory_order_acquire);
    // A slot is passed over while its owner lives; one left by a dead process is taken like a free
    // one.
    if (seen > kClaimed && alive(slot.pid))
      continue;
    // Several processes may want the same slot: the exchange succeeds for one of them, and the
    // others move on to the next slot.
    if (seen == kClaimed || !slot.handle.compare_exchange_strong(seen, kClaimed))
      continue;
    slot.parent = static_cast<uint32_t>(key(parent));
    slot.pid = ::getpid();
    slot.thread = thread;
    std::memset(slot.cls, 0, kClassSize);
    // Copies at most 63 characters, so the zeroed last byte always ends the name.
    std::memcpy(slot.cls, cls.data(), std::min(cls.size(), kClassSize - 1));
    // Stored last and with release order, so a reader that loads this handle also sees the fields
    // written before it.
    slot.handle.store(static_cast<uint32_t>(key(window)), std::memory_order_release);
    return;
  }
}

void unpublish_window(HWND window) {
  Table *t = table();
  if (!t)
    return;
  const auto wanted = static_cast<uint32_t>(key(window));
  const auto pid = ::getpid();
  for (Slot &slot : t->slots) {
    uint32_t seen = wanted;
    // The pid is compared first, so a process frees only its own entries; the exchange then frees
    // the slot only if it still holds this handle.
    if (slot.pid == pid && slot.handle.compare_exchange_strong(seen, 0))
      return;
  }
}

} // namespace win32::window

using namespace win32::window;

extern "C" BOOL WINAPI EnumWindows(WNDENUMPROC callback, LPARAM param) {
  if (!callback) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Walks a copy, so the callback may create or destroy windows without disturbing the loop; a
  // listed window may therefore be gone when its turn comes.
  for (const Published &p : snapshot())
    if (p.parent == 0 && !callback(reinterpret_cast<HWND>(static_cast<uintptr_t>(p.handle)), param))
      return FALSE;
  return TRUE;
}

extern "C" BOOL WINAPI EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM param) {
  if (!callback) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::vector<Published> all = snapshot();
  // Depth first: each child, then its own descendants.
  std::vector<uint32_t> order;
  // With windows 4 and 8 under the parent and 6 under 4, the order is 4, 6, 8. It is complete
  // before the first callback runs.
  auto walk = [&](auto &self, uint32_t of) -> void {
    for (const Published &p : all)
      if (p.parent == of) {
        order.push_back(p.handle);
        self(self, p.handle);
      }
  };
  walk(walk, static_cast<uint32_t>(key(parent)));
  for (uint32_t handle : order)
    if (!callback(reinterpret_cast<HWND>(static_cast<uintptr_t>(handle)), param))
      return FALSE;
  return TRUE;
}

extern "C" int WINAPI GetClassNameA(HWND window, LPSTR buffer, int size) {
  if (!buffer || size <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string name;
  {
    std::lock_guard lock(state().mutex);
    if (auto local = find_window_locked(window))
      name = local->windowClass ? local->windowClass->name : "";
  }
  // Reached with no name for a window unknown to this process, and also for a local one without a
  // class; both are then looked up in the shared table.
  if (name.empty()) {
    Published p;
    if (!find_published(window, p)) {
      buffer[0] = '\0';
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    name = p.cls;
  }
  // One byte is kept for the terminator: "Button" with a size of 4 gives "But" and returns 3.
  const size_t n = std::min(name.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, name.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

namespace win32::window {
// The thread and process of a window of another process; 0 when unknown.
DWORD published_thread_process(HWND window, LPDWORD process_id) {
  Published p;
  // On failure the caller's process id is left untouched, so the return value has to be checked
  // first.
  if (!find_published(window, p))
    return 0;
  if (process_id)
    *process_id = static_cast<DWORD>(p.pid);
  return p.thread;
}
} // namespace win32::window
