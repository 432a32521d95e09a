// The process-wide handle table: inserting, looking up and removing kernel objects.
#include "processes/handle_table.h"

#include <mutex>
#include <shared_mutex>
#include <vector>

namespace win32 {

KernelObject::~KernelObject() = default;

namespace {

// Handles are multiples of 4 starting at 4, as Win32 hands them out.
constexpr uintptr_t kHandleStep = 4;
constexpr size_t kMaxHandles = 1 << 20;

// Every read and write of a file looks its handle up: lookups share the lock, so that threads
// reading files side by side do not wait for one another.
struct Table {
  std::shared_mutex lock;
  std::vector<std::shared_ptr<KernelObject>> slots;
  std::vector<size_t> free_slots;
};

Table &table() {
  static Table *t = new Table; // never destroyed: handles may be closed during exit
  return *t;
}

bool slot_of(HANDLE handle, size_t &slot) {
  auto value = reinterpret_cast<uintptr_t>(handle);
  if (value == 0 || value % kHandleStep != 0)
    return false;
  slot = value / kHandleStep - 1;
  return true;
}

} // namespace

HANDLE insert_handle(std::shared_ptr<KernelObject> object) {
  Table &t = table();
  std::lock_guard guard(t.lock);
  size_t slot;
  if (!t.free_slots.empty()) {
    slot = t.free_slots.back();
    t.free_slots.pop_back();
    t.slots[slot] = std::move(object);
  } else {
    if (t.slots.size() >= kMaxHandles) {
      SetLastError(ERROR_TOO_MANY_OPEN_FILES);
      return nullptr;
    }
    slot = t.slots.size();
    t.slots.push_back(std::move(object));
  }
  return reinterpret_cast<HANDLE>((slot + 1) * kHandleStep);
}

std::shared_ptr<KernelObject> lookup_handle(HANDLE handle) {
  Table &t = table();
  size_t slot;
  std::shared_lock guard(t.lock);
  if (!slot_of(handle, slot) || slot >= t.slots.size() || !t.slots[slot]) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return t.slots[slot];
}

bool remove_handle(HANDLE handle) {
  Table &t = table();
  size_t slot;
  std::shared_ptr<KernelObject> doomed; // destroyed outside the lock
  {
    std::lock_guard guard(t.lock);
    if (!slot_of(handle, slot) || slot >= t.slots.size() || !t.slots[slot]) {
      SetLastError(ERROR_INVALID_HANDLE);
      return false;
    }
    doomed = std::move(t.slots[slot]);
    t.free_slots.push_back(slot);
  }
  return true;
}

} // namespace win32
