// POSIX output of objects and listings.
#include "objout/file_io.h"

#include "driver/messages.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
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
  std::string base = (directory.empty() ? std::string(".") : directory) + "/" + tag +
                     std::to_string(::getpid()) + "_XXXXXX";
  name = base;
  int fd = ::mkstemp(name.data()); // O_CREAT | O_EXCL, mode 0600
  if (fd < 0) {
    int e = errno;
    io_fail(io_open_message(e), base);
  }
  return fd;
}
