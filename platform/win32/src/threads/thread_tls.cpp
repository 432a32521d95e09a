// Thread-local storage slots: TlsAlloc, TlsFree, TlsGetValue and TlsSetValue.
#include "win32/process.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace {

constexpr DWORD kSlots = 1088;

// A slot is allocated while its generation is odd. A value stored under an
// older generation reads as 0, so a freed and re-allocated slot starts at 0
// in every thread, as Win32 guarantees.
std::atomic<uint64_t> generations[kSlots];
std::mutex allocation_lock;

struct Value {
  uint64_t generation = 0;
  LPVOID value = nullptr;
};
thread_local std::vector<Value> values;

bool allocated(DWORD index, uint64_t &generation) {
  if (index >= kSlots)
    return false;
  generation = generations[index].load(std::memory_order_acquire);
  return generation % 2 == 1;
}

} // namespace

extern "C" DWORD TlsAlloc(void) {
  std::lock_guard guard(allocation_lock);
  for (DWORD index = 0; index < kSlots; ++index) {
    if (generations[index].load() % 2 == 0) {
      generations[index].fetch_add(1);
      return index;
    }
  }
  SetLastError(ERROR_NO_MORE_ITEMS);
  return TLS_OUT_OF_INDEXES;
}

extern "C" BOOL TlsFree(DWORD index) {
  std::lock_guard guard(allocation_lock);
  uint64_t generation;
  if (!allocated(index, generation)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  generations[index].fetch_add(1);
  return TRUE;
}

extern "C" LPVOID TlsGetValue(DWORD index) {
  uint64_t generation;
  if (!allocated(index, generation)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Callers tell a stored 0 from a failure by the last error.
  SetLastError(ERROR_SUCCESS);
  if (index >= values.size() || values[index].generation != generation)
    return nullptr;
  return values[index].value;
}

extern "C" BOOL TlsSetValue(DWORD index, LPVOID value) {
  uint64_t generation;
  if (!allocated(index, generation)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (index >= values.size())
    values.resize(index + 1);
  values[index] = Value{generation, value};
  return TRUE;
}
