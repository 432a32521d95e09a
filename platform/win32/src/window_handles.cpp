// Window handles: a counter shared by the processes of one named-object
// namespace, so a handle names one window across them (and fits 32 bits).
#include "named_table.h"
#include "window_state.h"

#include <atomic>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win32::window {

namespace {

constexpr uint32_t kFirstHandle = 0x10002;

// The shared counter, or null when shared memory cannot be had.
std::atomic<uint32_t> *shared_counter() {
  static std::atomic<uint32_t> *counter = []() -> std::atomic<uint32_t> * {
    const std::string name = win32::namespace_segment_name() + "-windows";
    int fd = ::shm_open(name.c_str(), O_RDWR | O_CREAT, 0600);
    if (fd < 0)
      return nullptr;
    // A new segment reads as zeros; sizing it again to the same size keeps
    // what another process wrote.
    struct stat info {};
    if (::fstat(fd, &info) != 0 ||
        (info.st_size < static_cast<off_t>(sizeof(uint32_t)) && ::ftruncate(fd, 4096) != 0)) {
      ::close(fd);
      return nullptr;
    }
    void *memory = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    if (memory == MAP_FAILED)
      return nullptr;
    static_assert(std::atomic<uint32_t>::is_always_lock_free);
    return static_cast<std::atomic<uint32_t> *>(memory);
  }();
  return counter;
}

} // namespace

HWND new_window_handle() {
  static std::atomic<uint32_t> local{0};
  std::atomic<uint32_t> *counter = shared_counter();
  uint32_t n = (counter ? counter : &local)->fetch_add(1);
  // Even handles from 0x10002 up, below 0x80000000 so they stay positive.
  uint32_t handle = kFirstHandle + 2 * (n % 0x3FFF0000u);
  return reinterpret_cast<HWND>(static_cast<uintptr_t>(handle));
}

} // namespace win32::window
