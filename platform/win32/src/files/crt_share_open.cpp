// _sopen: a run-time open that keeps the sharing modes of CreateFileA.
#include "files/file_object.h"
#include "files/path_resolve.h"
#include "win32/crt.h"
#include "win32/file.h"

#include <cerrno>
#include <cstdarg>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

DWORD share_mode_of(int shflag) {
  switch (shflag) {
  case _SH_DENYRW:
    return 0;
  case _SH_DENYWR:
    return FILE_SHARE_READ;
  case _SH_DENYRD:
    return FILE_SHARE_WRITE;
  default:
    return FILE_SHARE_READ | FILE_SHARE_WRITE;
  }
}

} // namespace

extern "C" int _sopen(const char *name, int oflag, int shflag, ...) {
  mode_t mode = 0666;
  if (oflag & O_CREAT) {
    va_list args;
    va_start(args, shflag);
    mode = static_cast<mode_t>(va_arg(args, int));
    va_end(args);
  }
  std::string path;
  if (!win32::resolve_name(name, path)) {
    errno = ENOENT;
    return -1;
  }
  const int access_mode = oflag & O_ACCMODE;
  DWORD access = 0;
  if (access_mode != O_WRONLY)
    access |= GENERIC_READ;
  if (access_mode != O_RDONLY)
    access |= GENERIC_WRITE;
  // The share protocol needs a readable descriptor, so a write-only open
  // is made for reading and writing.
  int flags = (oflag & ~O_ACCMODE) | (access_mode == O_RDONLY ? O_RDONLY : O_RDWR) | O_CLOEXEC;
  // Truncation waits until the sharing modes allowed the open.
  const bool truncate = (oflag & O_TRUNC) != 0;
  flags &= ~O_TRUNC;
  const int fd = ::open(path.c_str(), flags, mode);
  if (fd < 0)
    return -1;
  if (!win32::share_lock(fd, access, share_mode_of(shflag))) {
    ::close(fd);
    errno = EACCES;
    return -1;
  }
  if (truncate && ::ftruncate(fd, 0) != 0) {
    const int err = errno;
    ::close(fd);
    errno = err;
    return -1;
  }
  return fd;
}
