// POSIX output of objects and listings.
#include "objout/file_io.h"

#include "leftovers.hpp"

#include "driver/messages.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

int io_open_message(int error) {
  switch (error) {
  case ENOENT:
  case ENOTDIR:
  case ENAMETOOLONG:
  case EINVAL:
    return 10;
  case EACCES:
  case EPERM:
  case EROFS:
  case EBUSY:
  case ETXTBSY:
  case ENOSPC:
    return 11;
  default:
    return 9;
  }
}

int io_write_message(int error) { return error == ENOSPC || error == EDQUOT ? 13 : 15; }

void io_fail(int message, const std::string &name) {
  MsgContext *m = msg_get();
  msg_add_insert(m, name);
  msg_fatal(m, message);
}

bool io_write_all(int fd, const void *data, size_t count) {
  auto *p = static_cast<const uint8_t *>(data);
  while (count > 0) {
    ssize_t n = ::write(fd, p, count);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      if (n == 0)
        errno = 0;
      return false;
    }
    p += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}

void StagedFile::open() {
  if (const int e = out_.open(final_))
    io_fail(io_open_message(e), final_);
}

void StagedFile::write(const void *data, size_t count) {
  if (const int e = out_.write(data, count))
    io_fail(io_write_message(e), final_);
}

void StagedFile::commit() {
  if (const int e = out_.commit())
    io_fail(e == EIO || e == ENOSPC || e == EDQUOT ? io_write_message(e) : io_open_message(e),
            final_);
}

void StagedFile::discard() { out_.discard(); }

int io_create_work_file(const std::string &directory, const char *tag, std::string &name) {
  const std::string folder = directory.empty() ? std::string(".") : directory;
  name = folder + "/" + tag + std::to_string(::getpid()) + "_XXXXXX";
  int fd = ::mkstemp(name.data()); // O_CREAT | O_EXCL, mode 0600
  if (fd < 0) {
    // The name was never a file's: the message says which folder refused it, and why.
    const int e = errno;
    MsgContext *m = msg_get();
    msg_add_insert(m, folder);
    msg_add_insert(m, std::strerror(e));
    msg_fatal(m, MSG_CREATE_WORK_FILE);
  }
  // Held while the file is open: a later run removes only files whose lock is free.
  ::flock(fd, LOCK_EX | LOCK_NB);
  std::atomic_thread_fence(std::memory_order_seq_cst);
  if (msg_cleanup_begun_elsewhere()) {
    // The run is being ended on another thread, whose clean-up may have looked already.
    ::unlink(name.c_str());
    msg_wait_for_end();
  }
  return fd;
}

namespace {

// The process number in the name of a work file ("AS", "CD" or "BD", the number, "_" and six
// letters or digits), or 0 when NAME is no such name.
pid_t work_file_owner(const char *name) {
  for (const char *tag : {"AS", "CD", "BD"})
    if (const pid_t pid = orx::numbered_name_owner(name, tag); pid > 0)
      return pid;
  return 0;
}

} // namespace

void io_remove_dead_work_files(const std::string &directory) {
  orx::remove_leftovers(directory, S_IFREG, work_file_owner,
                        [](int folder, const char *name, int) { ::unlinkat(folder, name, 0); });
}

void io_remove_own_work_files(const char *directory) noexcept {
  const int saved = errno;
  const int fd = ::open(directory != nullptr && *directory != '\0' ? directory : ".",
                        O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return;
  const pid_t self = ::getpid();
  alignas(8) char buffer[4096];
  for (;;) {
    const long n = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer);
    if (n <= 0)
      break;
    for (long at = 0; at < n;) {
      // struct linux_dirent64: inode, offset, record length, type, name.
      unsigned short length;
      std::memcpy(&length, buffer + at + 16, sizeof length);
      const char *name = buffer + at + 19;
      if (work_file_owner(name) == self)
        ::unlinkat(fd, name, 0);
      at += length;
    }
  }
  ::close(fd);
  errno = saved;
}
