// _open_osfhandle and _fdopen: run-time descriptors and streams over file
// handles.
#include "files/file_object.h"
#include "win32/crt.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

extern "C" int _open_osfhandle(intptr_t handle, int) {
  auto file = win32::lookup_handle_as<win32::FileObject>(reinterpret_cast<HANDLE>(handle));
  if (!file) {
    errno = EBADF;
    return -1;
  }
  return ::fcntl(file->fd(), F_DUPFD_CLOEXEC, 0);
}

extern "C" std::FILE *_fdopen(int fd, const char *mode) { return ::fdopen(fd, mode); }
