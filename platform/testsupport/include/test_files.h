// Files that a test writes again and again (one fixture file per round of a
// seeded sweep).
#pragma once

#include <cstddef>
#include <string>

#include <fcntl.h>
#include <unistd.h>

// Writes SIZE bytes at DATA as the whole of the file PATH, made when it does
// not exist; false on failure. The file is overwritten in place and then cut
// to SIZE: opening an existing file with O_TRUNC makes ext4 write the old
// blocks out at close (and a disk mounted with discard free them), about a
// millisecond each time.
inline bool rewrite_file(const std::string &path, const void *data, size_t size) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0)
    return false;
  const char *p = static_cast<const char *>(data);
  size_t left = size;
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n <= 0) {
      ::close(fd);
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  bool ok = ::ftruncate(fd, static_cast<off_t>(size)) == 0;
  return ::close(fd) == 0 && ok;
}

inline bool rewrite_file(const std::string &path, const std::string &text) {
  return rewrite_file(path, text.data(), text.size());
}
