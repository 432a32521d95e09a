#include "stop.hpp"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orx {

namespace {

// The write end of the pipe that wakes the waits; -1 until the first wait makes it. A handler
// never makes it: a wake before any wait has nothing to wake, and a wait looks at its check
// after the pipe is there.
std::atomic<int> wake_writer{-1};

// The read end, made by the first wait of the process (a program that never waits makes none).
int wake_reader() {
  static const int reader = [] {
    int ends[2];
    if (::pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0)
      return -1;
    wake_writer.store(ends[1], std::memory_order_release);
    return ends[0];
  }();
  return reader;
}

constexpr int look_ms = 200;

void drain(int reader) {
  char bytes[64];
  while (::read(reader, bytes, sizeof bytes) > 0) {
  }
}

bool is_stopped(const Stopped &stopped) { return stopped && stopped(); }

} // namespace

void wake_waits() noexcept {
  const int saved = errno;
  const int writer = wake_writer.load(std::memory_order_acquire);
  if (writer >= 0)
    (void)!::write(writer, "w", 1); // a full pipe wakes as well
  errno = saved;
}

bool wait_ready(int fd, short events, const Stopped &stopped) {
  const int reader = wake_reader();
  for (;;) {
    if (is_stopped(stopped))
      return false;
    struct pollfd ready[2] = {{fd, events, 0}, {reader, POLLIN, 0}};
    const int n = ::poll(ready, reader >= 0 ? 2 : 1, look_ms);
    if (n < 0 && errno != EINTR)
      return true; // the transfer itself answers
    if (n > 0 && ready[0].revents != 0)
      return !is_stopped(stopped);
    if (n > 0 && ready[1].revents != 0)
      drain(reader);
  }
}

int open_waiting(const std::string &path, int flags, mode_t mode, const Stopped &stopped) {
  struct stat st {};
  if (!stopped || ::stat(path.c_str(), &st) != 0 || !S_ISFIFO(st.st_mode))
    return ::open(path.c_str(), flags, mode);
  const bool reads = (flags & O_ACCMODE) == O_RDONLY;
  const int reader = wake_reader();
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
    struct pollfd woken = {reader, POLLIN, 0};
    if (::poll(&woken, reader >= 0 ? 1 : 0, 50) > 0)
      drain(reader);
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
