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
  std::string dir = ".";
  std::string base = final_;
  if (size_t slash = final_.rfind('/'); slash != std::string::npos) {
    dir = final_.substr(0, slash);
    base = final_.substr(slash + 1);
    if (dir.empty())
      dir = "/";
  }
  struct stat st;
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    io_fail(io_open_message(errno != 0 ? errno : ENOTDIR), final_);
  std::string pattern = (dir == "/" ? std::string() : dir) + "/." + base + ".XXXXXX";
  temp_ = pattern;
  fd_ = ::mkstemp(temp_.data());
  if (fd_ < 0) {
    int e = errno;
    temp_.clear();
    io_fail(io_open_message(e), final_);
  }
}

void StagedFile::write(const void *data, size_t count) {
  if (!io_write_all(fd_, data, count))
    io_fail(io_write_message(errno), final_);
}

void StagedFile::seek(uint64_t offset) {
  if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0)
    io_fail(io_open_message(errno), final_);
}

void StagedFile::commit() {
  int fd = fd_;
  fd_ = -1;
  mode_t mask = ::umask(0);
  ::umask(mask);
  (void)::fchmod(fd, 0666 & ~mask); // a failure keeps the stricter mode
  if (::close(fd) != 0) {
    ::unlink(temp_.c_str());
    temp_.clear();
    io_fail(16, final_);
  }
  if (::rename(temp_.c_str(), final_.c_str()) != 0) {
    int e = errno;
    ::unlink(temp_.c_str());
    temp_.clear();
    io_fail(io_open_message(e), final_);
  }
  temp_.clear();
}

void StagedFile::discard() {
  if (fd_ >= 0)
    ::close(fd_);
  fd_ = -1;
  if (!temp_.empty())
    ::unlink(temp_.c_str());
  temp_.clear();
}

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
