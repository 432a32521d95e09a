// The shared capture table: one segment per user and namespace, with a
// robust process-shared lock, a count of registered slots (the only word a
// program reads when nothing is monitored) and one record ring per monitor.
#include "message_capture.h"

#include "win32/message_capture.h"

#include "named_objects/named_table.h"
#include "windows/window_state.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>

namespace win32::window {

namespace {

constexpr uint32_t kMagic = 0x4F52514Du; // "ORQM"
constexpr int kSlots = 4;
constexpr uint32_t kCapacity = 1u << 17;

struct Slot {
  uint32_t monitor; // pid of the monitor; 0: free
  std::atomic<uint32_t> monitored;
  std::atomic<uint32_t> flags;
  uint32_t unused;
  uint64_t head; // next record to take
  uint64_t tail; // next record to write
  uint64_t dropped;
  std::atomic<uint32_t> signal; // futex word, bumped at every append and wake
  std::atomic<uint32_t> waiters;
  OrxCapturedMessage ring[kCapacity];
};

struct Table {
  std::atomic<uint32_t> magic;
  uint32_t layout;
  std::atomic<uint32_t> users;
  std::atomic<uint32_t> registered; // slots with a process and capture on
  pthread_mutex_t mutex;
  Slot slots[kSlots];
};
static_assert(std::atomic<uint32_t>::is_always_lock_free);

// getpid is a system call each time; a window program does not fork.
uint32_t own_pid() {
  static const uint32_t pid = static_cast<uint32_t>(::getpid());
  return pid;
}

std::string segment_name() { return namespace_segment_name() + "-msgcapture"; }

Table *mapped = nullptr;
std::string mapped_name;

void detach() {
  if (!mapped)
    return;
  // A process that was killed counts as a user for ever: no other mapping
  // left means none.
  if (mapped->users.fetch_sub(1) == 1 || !segment_mapped_elsewhere(mapped_name))
    ::shm_unlink(mapped_name.c_str());
}

Table *map_table() {
  std::string name = segment_name();
  int fd = ::shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
  bool creator = fd >= 0;
  if (!creator && errno == EEXIST)
    fd = ::shm_open(name.c_str(), O_RDWR, 0600);
  if (fd < 0)
    return nullptr;
  if (creator && ::ftruncate(fd, sizeof(Table)) != 0) {
    ::close(fd);
    ::shm_unlink(name.c_str());
    return nullptr;
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  struct stat info {};
  while (!creator && ::fstat(fd, &info) == 0 && static_cast<size_t>(info.st_size) < sizeof(Table) &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (!creator && static_cast<size_t>(info.st_size) < sizeof(Table)) {
    ::close(fd);
    return nullptr;
  }
  void *memory = ::mmap(nullptr, sizeof(Table), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  ::close(fd);
  if (memory == MAP_FAILED)
    return nullptr;
  auto *table = static_cast<Table *>(memory);
  if (creator) {
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
    pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
    pthread_mutex_init(&table->mutex, &attr);
    pthread_mutexattr_destroy(&attr);
    table->layout = sizeof(Table);
    table->magic.store(kMagic, std::memory_order_release);
  } else {
    while (table->magic.load(std::memory_order_acquire) != kMagic &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (table->magic.load(std::memory_order_acquire) != kMagic || table->layout != sizeof(Table)) {
      ::munmap(memory, sizeof(Table));
      return nullptr; // another layout: leave it to its makers
    }
  }
  table->users.fetch_add(1);
  mapped_name = name;
  mapped = table;
  std::atexit(detach);
  return table;
}

// The table, mapped on first use; null when it cannot be had.
Table *table() {
  static Table *image = map_table();
  return image;
}

class Locked {
public:
  explicit Locked(Table &t) : table_(t) {
    if (pthread_mutex_lock(&table_.mutex) == EOWNERDEAD)
      pthread_mutex_consistent(&table_.mutex);
  }
  ~Locked() { pthread_mutex_unlock(&table_.mutex); }
  Locked(const Locked &) = delete;
  Locked &operator=(const Locked &) = delete;

private:
  Table &table_;
};

bool counts(const Slot &slot) {
  return slot.monitor != 0 && slot.monitored.load() != 0 && (slot.flags.load() & ORX_CAPTURE_ON);
}

// Keeps the registered count right around a change of SLOT (under the lock).
template <typename Change> void change_slot(Table &t, Slot &slot, Change change) {
  bool before = counts(slot);
  change();
  bool after = counts(slot);
  if (before != after)
    t.registered.fetch_add(after ? 1u : static_cast<uint32_t>(-1));
}

void futex_wake(std::atomic<uint32_t> &word) {
  ::syscall(SYS_futex, reinterpret_cast<uint32_t *>(&word), FUTEX_WAKE, INT32_MAX, nullptr, nullptr,
            0);
}

void append(Table &t, const OrxCapturedMessage &record, uint32_t need) {
  uint32_t pid = own_pid();
  Locked lock(t);
  for (Slot &slot : t.slots) {
    if (!counts(slot) || slot.monitored.load() != pid)
      continue;
    uint32_t flags = slot.flags.load();
    if ((flags & need) != need)
      continue;
    bool selected = (record.to_app && (flags & ORX_CAPTURE_TO_APP)) ||
                    (record.from_app && (flags & ORX_CAPTURE_FROM_APP));
    if (!selected)
      continue;
    if (slot.tail - slot.head >= kCapacity) {
      ++slot.dropped; // the monitor is behind: never block the program
      continue;
    }
    slot.ring[slot.tail % kCapacity] = record;
    ++slot.tail;
    slot.signal.fetch_add(1);
    if (slot.waiters.load() != 0)
      futex_wake(slot.signal);
  }
}

Slot *slot_of(int slot) {
  Table *t = table();
  if (!t || slot < 0 || slot >= kSlots || t->slots[slot].monitor != static_cast<uint32_t>(getpid()))
    return nullptr;
  return &t->slots[slot];
}

} // namespace

void capture_retrieved(const MSG &message) {
  Table *t = table();
  if (!t || t->registered.load(std::memory_order_relaxed) == 0)
    return;
  OrxCapturedMessage record{};
  record.kind = 1;
  record.window = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(message.hwnd));
  record.message = message.message;
  record.wparam = static_cast<uint32_t>(message.wParam);
  record.lparam = static_cast<uint32_t>(message.lParam);
  record.time = message.time;
  record.x = message.pt.x;
  record.y = message.pt.y;
  record.pid = own_pid();
  record.thread = current_thread_id();
  record.window_pid = record.pid;
  record.to_app = 1;
  append(*t, record, ORX_CAPTURE_POST);
}

namespace {
// A sent message's record: what both sides of a send have in common.
OrxCapturedMessage sent_record(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                               LRESULT result) {
  OrxCapturedMessage record{};
  record.kind = 0;
  record.window = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window));
  record.message = message;
  record.wparam = static_cast<uint32_t>(wparam);
  record.lparam = static_cast<uint32_t>(lparam);
  record.time = static_cast<uint32_t>(now_ms());
  record.result = static_cast<uint32_t>(result);
  record.pid = own_pid();
  return record;
}
} // namespace

void capture_sent(HWND window, UINT message, WPARAM wparam, LPARAM lparam, LRESULT result,
                  DWORD window_pid) {
  Table *t = table();
  if (!t || t->registered.load(std::memory_order_relaxed) == 0)
    return;
  OrxCapturedMessage record = sent_record(window, message, wparam, lparam, result);
  record.thread = current_thread_id();
  record.window_pid = window_pid;
  record.to_app = window_pid == record.pid;
  record.from_app = 1;
  append(*t, record, ORX_CAPTURE_SEND);
}

void capture_sent_from(HWND window, UINT message, WPARAM wparam, LPARAM lparam, LRESULT result,
                       DWORD sender_pid) {
  Table *t = table();
  if (!t || t->registered.load(std::memory_order_relaxed) == 0)
    return;
  OrxCapturedMessage record = sent_record(window, message, wparam, lparam, result);
  // The window's own thread handled it, not the one that took the request.
  DWORD pid = 0;
  record.thread = GetWindowThreadProcessId(window, &pid);
  record.window_pid = record.pid;
  record.to_app = 1;
  record.from_app = sender_pid == record.pid;
  append(*t, record, ORX_CAPTURE_SEND);
}

} // namespace win32::window

using namespace win32::window;

extern "C" int WINAPI OrxCaptureOpen(void) {
  Table *t = table();
  if (!t)
    return -1;
  uint32_t pid = static_cast<uint32_t>(::getpid());
  Locked lock(*t);
  for (int i = 0; i < kSlots; ++i) {
    Slot &slot = t->slots[i];
    // A monitor that ended without closing leaves its slot to the next.
    if (slot.monitor != 0 && ::kill(static_cast<pid_t>(slot.monitor), 0) != 0 && errno == ESRCH)
      change_slot(*t, slot, [&] { slot.monitor = 0; });
    if (slot.monitor != 0)
      continue;
    change_slot(*t, slot, [&] {
      slot.monitor = pid;
      slot.monitored = 0;
      slot.flags = 0;
      slot.head = slot.tail = slot.dropped = 0;
    });
    return i;
  }
  return -1;
}

extern "C" BOOL WINAPI OrxCaptureRegister(int index, DWORD pid) {
  Slot *slot = slot_of(index);
  if (!slot)
    return FALSE;
  Locked lock(*table());
  change_slot(*table(), *slot, [&] {
    slot->monitored = pid;
    slot->head = slot->tail = slot->dropped = 0;
  });
  return TRUE;
}

extern "C" BOOL WINAPI OrxCaptureSetFlags(int index, uint32_t mask, BOOL on) {
  Slot *slot = slot_of(index);
  if (!slot)
    return FALSE;
  Locked lock(*table());
  change_slot(*table(), *slot, [&] {
    uint32_t flags = slot->flags.load();
    slot->flags = on ? flags | mask : flags & ~mask;
  });
  return TRUE;
}

extern "C" BOOL WINAPI OrxCaptureTake(int index, OrxCapturedMessage *record) {
  Slot *slot = slot_of(index);
  if (!slot || !record)
    return FALSE;
  Locked lock(*table());
  if (slot->head == slot->tail)
    return FALSE;
  *record = slot->ring[slot->head % kCapacity];
  ++slot->head;
  return TRUE;
}

extern "C" uint64_t WINAPI OrxCaptureDropped(int index) {
  Slot *slot = slot_of(index);
  if (!slot)
    return 0;
  Locked lock(*table());
  return slot->dropped;
}

extern "C" BOOL WINAPI OrxCaptureWait(int index, DWORD milliseconds) {
  Slot *slot = slot_of(index);
  if (!slot)
    return FALSE;
  uint32_t seen = slot->signal.load();
  {
    Locked lock(*table());
    if (slot->head != slot->tail)
      return TRUE;
  }
  slot->waiters.fetch_add(1);
  timespec limit{static_cast<time_t>(milliseconds / 1000),
                 static_cast<long>(milliseconds % 1000) * 1000000L};
  ::syscall(SYS_futex, reinterpret_cast<uint32_t *>(&slot->signal), FUTEX_WAIT, seen,
            milliseconds == INFINITE ? nullptr : &limit, nullptr, 0);
  slot->waiters.fetch_sub(1);
  Locked lock(*table());
  return slot->head != slot->tail;
}

extern "C" void WINAPI OrxCaptureWake(int index) {
  Slot *slot = slot_of(index);
  if (!slot)
    return;
  slot->signal.fetch_add(1);
  futex_wake(slot->signal);
}

extern "C" void WINAPI OrxCaptureClose(int index) {
  Slot *slot = slot_of(index);
  if (!slot)
    return;
  Locked lock(*table());
  change_slot(*table(), *slot, [&] {
    slot->monitor = 0;
    slot->monitored = 0;
    slot->flags = 0;
    slot->head = slot->tail = 0;
  });
  slot->signal.fetch_add(1);
  futex_wake(slot->signal);
}
