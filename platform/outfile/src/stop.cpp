#include "stop.hpp"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orx {

namespace {

// Made when the library loads, so that a handler never has to make it.
struct WakePipe {
  int ends[2] = {-1, -1};
  WakePipe() {
    if (::pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0)
      ends[0] = ends[1] = -1;
  }
};
WakePipe wake;

constexpr int look_ms = 200;

void drain() {
  char bytes[64];
  while (::read(wake.ends[0], bytes, sizeof bytes) > 0) {
  }
}

bool is_stopped(const Stopped &stopped) { return stopped && stopped(); }

} // namespace

void wake_waits() noexcept {
  const int saved = errno;
  if (wake.ends[1] >= 0)
    (void)!::write(wake.ends[1], "w", 1); // a full pipe wakes as well
  errno = saved;
}

bool wait_ready(int fd, short events, const Stopped &stopped) {
  for (;;) {
    if (is_stopped(stopped))
      return false;
    struct pollfd ready[2] = {{fd, events, 0}, {wake.ends[0], POLLIN, 0}};
    const int n = ::poll(ready, wake.ends[0] >= 0 ? 2 : 1, look_ms);
    if (n < 0 && errno != EINTR)
      return true; // the transfer itself answers
    if (n > 0 && ready[0].revents != 0)
      return !is_stopped(stopped);
    if (n > 0 && ready[1].revents != 0)
      drain();
  }
}

int open_waiting(const std::string &path, int flags, mode_t mode, const Stopped &stopped) {
  struct stat st {};
  if (!stopped || ::stat(path.c_str(), &st) != 0 || !S_ISFIFO(st.st_mode))
    return ::open(path.c_str(), flags, mode);
  const bool reads = (flags & O_ACCMODE) == O_RDONLY;
  int fd = -1;
  for (;;) {
    if (is_stopped(stopped)) {
      errno = EINTR;
      return -1;
    }
    // A reader's open does not wait; a writer's fails while no reader is there.
    fd = ::open(path.c_str(), flags | O_NONBLOCK, mode);
    if (fd >= 0 || reads || errno != ENXIO)
      break;
    struct pollfd woken = {wake.ends[0], POLLIN, 0};
    if (::poll(&woken, wake.ends[0] >= 0 ? 1 : 0, 50) > 0)
      drain();
  }
  if (fd < 0)
    return -1;
  // Opened before any writer, a FIFO reads as ended: the reader waits for the first writer's
  // bytes, or for its end.
  if (reads && !wait_ready(fd, POLLIN, stopped)) {
    ::close(fd);
    errno = EINTR;
    return -1;
  }
  if ((flags & O_NONBLOCK) == 0)
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

} // namespace orx
