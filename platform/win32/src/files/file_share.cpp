// Share modes as open-file-description locks on bytes far beyond any data.
// Each opener holds a shared lock on a byte for each access it has and each
// sharing it refuses; a new opener tests the opposite bytes while it holds
// an exclusive flock, so two openers never pass the test at the same time.
#include "files/file_object.h"

#include "win32/file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace win32 {
namespace {

constexpr off_t kBase = 0x7FFFFFFF00000000LL;
enum Byte : off_t {
  kHasRead = 1,
  kHasWrite = 2,
  kDeniesRead = 3,
  kDeniesWrite = 4
};

// True when another open file description holds a lock on BYTE.
bool held_by_other(int fd, off_t byte) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = kBase + byte;
  lock.l_len = 1;
  if (::fcntl(fd, F_OFD_GETLK, &lock) != 0)
    return false;
  return lock.l_type != F_UNLCK;
}

bool take(int fd, off_t byte) {
  struct flock lock {};
  lock.l_type = F_RDLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = kBase + byte;
  lock.l_len = 1;
  return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

} // namespace

bool share_lock(int fd, DWORD access, DWORD share_mode) {
  const bool reads = (access & (GENERIC_READ | GENERIC_ALL)) != 0;
  const bool writes = (access & (GENERIC_WRITE | GENERIC_ALL)) != 0;
  const bool denies_read = (share_mode & FILE_SHARE_READ) == 0;
  const bool denies_write = (share_mode & FILE_SHARE_WRITE) == 0;
  if (!reads && !writes)
    return true; // an open for attributes only never conflicts
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR)
      return true; // no locking on this file system: nothing to honour
  }
  bool ok = !(reads && held_by_other(fd, kDeniesRead)) &&
            !(writes && held_by_other(fd, kDeniesWrite)) &&
            !(denies_read && held_by_other(fd, kHasRead)) &&
            !(denies_write && held_by_other(fd, kHasWrite));
  if (ok) {
    if (reads)
      take(fd, kHasRead);
    if (writes)
      take(fd, kHasWrite);
    if (denies_read)
      take(fd, kDeniesRead);
    if (denies_write)
      take(fd, kDeniesWrite);
  }
  ::flock(fd, LOCK_UN);
  if (!ok)
    SetLastError(ERROR_SHARING_VIOLATION);
  return ok;
}

} // namespace win32

extern "C" BOOL OrxShareLock(int fd, DWORD access, DWORD share_mode) {
  const int mode = ::fcntl(fd, F_GETFL);
  if (mode < 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if ((mode & O_ACCMODE) == O_WRONLY) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return win32::share_lock(fd, access, share_mode) ? TRUE : FALSE;
}
