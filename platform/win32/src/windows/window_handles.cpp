// Window handles: a counter shared by the processes of one named-object
// namespace, so a handle names one window across them (and fits 32 bits).
// The segment goes with the last process that used it.
#include "named_objects/named_table.h"
#include "windows/window_state.h"

#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win32::window {

namespace {

constexpr uint32_t kFirstHandle = 0x10002;

// The shared words: the next handle's number and the processes attached.
struct Shared {
  std::atomic<uint32_t> next;
  std::atomic<uint32_t> users;
};
static_assert(std::atomic<uint32_t>::is_always_lock_free);

std::string &segment_name() {
  static std::string name = win32::namespace_segment_name() + "-windows";
  return name;
}

Shared *attached = nullptr;

// The last process to leave removes the segment (one that crashed leaves it
// to the next process of the namespace).
void detach() {
  if (!attached)
    return;
  // A process that was killed counts as a user for ever: no other mapping
  // left means none.
  if (attached->users.fetch_sub(1) == 1 || !win32::segment_mapped_elsewhere(segment_name()))
    ::shm_unlink(segment_name().c_str());
}

// The shared words, or null when shared memory cannot be had.
Shared *shared() {
  static Shared *words = []() -> Shared * {
    int fd = ::shm_open(segment_name().c_str(), O_RDWR | O_CREAT, 0600);
    if (fd < 0)
      return nullptr;
    // A new segment reads as zeros; sizing it again to the same size keeps
    // what another process wrote.
    struct stat info {};
    if (::fstat(fd, &info) != 0 ||
        (info.st_size < static_cast<off_t>(sizeof(Shared)) && ::ftruncate(fd, 4096) != 0)) {
      ::close(fd);
      return nullptr;
    }
    void *memory = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    if (memory == MAP_FAILED)
      return nullptr;
    attached = static_cast<Shared *>(memory);
    attached->users.fetch_add(1);
    std::atexit(detach);
    return attached;
  }();
  return words;
}

} // namespace

HWND new_window_handle() {
  static std::atomic<uint32_t> local{0};
  Shared *words = shared();
  uint32_t n = (words ? words->next : local).fetch_add(1);
  // Even handles from 0x10002 up, below 0x80000000 so they stay positive.
  uint32_t handle = kFirstHandle + 2 * (n % 0x3FFF0000u);
  return reinterpret_cast<HWND>(static_cast<uintptr_t>(handle));
}

} // namespace win32::window
