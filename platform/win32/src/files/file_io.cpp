// CreateFileA and the calls on an open file handle.
#include "codepages_time/time_convert.h"
#include "files/file_object.h"
#include "files/path_resolve.h"

#include "win32/file.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <shared_mutex>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win32 {

// Opens files and the terminal as Linux descriptors, wraps them in FileObjects and serves the
// Win32 calls on the resulting handles. CreateFileA goes through open_file, which also applies the
// sharing modes; the later calls find the object with file_of, run a system call on its descriptor
// and translate errno into the last error. The file position lives in the descriptor, so ReadFile,
// WriteFile, SetFilePointer and SetEndOfFile all work from the same one. The kind of file is
// determined once, on construction, and steers how reads and seeks behave.
FileObject::FileObject(int fd, bool owns_fd) : fd_(fd), owns_fd_(owns_fd) {
  struct stat st {};
  // When fstat fails both flags stay false, so ReadFile neither polls nor loops to fill the
  // buffer.
  const bool known = ::fstat(fd, &st) == 0;
  regular_ = known && S_ISREG(st.st_mode);
  fifo_ = known && S_ISFIFO(st.st_mode);
  if (!known)
    type_ = FILE_TYPE_UNKNOWN;
  else if (regular_ || S_ISBLK(st.st_mode))
    type_ = FILE_TYPE_DISK;
  else if (S_ISCHR(st.st_mode))
    type_ = FILE_TYPE_CHAR;
  else if (fifo_ || S_ISSOCK(st.st_mode))
    type_ = FILE_TYPE_PIPE;
  else
    type_ = FILE_TYPE_UNKNOWN;
}

FileObject::~FileObject() {
  // GetStdHandle passes false, so descriptors 0 to 2 stay open when their object goes away.
  if (owns_fd_)
    ::close(fd_);
}

// Returns a descriptor the caller must close, or -1. The order matters: check the arguments, look
// at the old file, open, take the share lock, and only then truncate. existed may be null and is
// written on success only.
int open_file(const std::string &path, DWORD access, DWORD share_mode, DWORD disposition,
              DWORD flags_and_attributes, bool *existed) {
  const bool reads = (access & (GENERIC_READ | GENERIC_ALL)) != 0;
  const bool writes = (access & (GENERIC_WRITE | GENERIC_ALL)) != 0;
  int flags = O_CLOEXEC;
  switch (disposition) {
  case CREATE_NEW:
    // O_EXCL makes the test for an existing file and its creation one step, so two callers cannot
    // both create it.
    flags |= O_CREAT | O_EXCL;
    break;
  case CREATE_ALWAYS:
  case OPEN_ALWAYS:
    flags |= O_CREAT;
    break;
  case OPEN_EXISTING:
  case TRUNCATE_EXISTING:
    break;
  default:
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  const bool truncates = disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING;
  // Truncation goes through ftruncate, which needs a descriptor open for writing.
  if (disposition == TRUNCATE_EXISTING && !writes) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  // With O_DSYNC each write returns only after its data has been handed to the storage.
  if (flags_and_attributes & FILE_FLAG_WRITE_THROUGH)
    flags |= O_DSYNC;
  struct stat before {};
  const bool was_there = ::stat(path.c_str(), &before) == 0;
  // A folder opens only with FILE_FLAG_BACKUP_SEMANTICS and without write access.
  if (was_there && S_ISDIR(before.st_mode) &&
      (!(flags_and_attributes & FILE_FLAG_BACKUP_SEMANTICS) || writes)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return -1;
  }
  // The mode counts only if the open creates the file, and the process umask still applies to it.
  const mode_t mode = (flags_and_attributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
  // Writers open for reading too, where they may, so they can carry share
  // locks.
  int fd = -1;
  bool write_only = false;
  if (writes) {
    fd = ::open(path.c_str(), flags | O_RDWR, mode);
    // The file may grant writing but not reading. A caller that asked for reading too gets the
    // error; one that only writes gets a write-only descriptor, for which the share lock below is
    // skipped.
    if (fd < 0 && errno == EACCES && !reads) {
      fd = ::open(path.c_str(), flags | O_WRONLY, mode);
      write_only = true;
    }
  } else if (was_there && S_ISFIFO(before.st_mode)) {
    // A pipe's open does not wait for its writer: ReadFile does, as it waits for the bytes.
    fd = ::open(path.c_str(), flags | O_RDONLY | O_NONBLOCK, mode);
    // O_NONBLOCK was wanted for the open alone; left on, it would make a later read fail with
    // EAGAIN instead of waiting.
    if (fd >= 0)
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  } else {
    fd = ::open(path.c_str(), flags | O_RDONLY, mode);
  }
  if (fd < 0) {
    const int err = errno;
    if (err == EEXIST)
      SetLastError(ERROR_FILE_EXISTS);
    else
      SetLastError(error_from_errno(err, path));
    return -1;
  }
  if (!write_only && !share_lock(fd, access, share_mode)) {
    ::close(fd);
    // A name that was absent before the open is removed again, so a refused open leaves no empty
    // file behind.
    if (!was_there)
      ::unlink(path.c_str());
    return -1;
  }
  // Truncate only once the sharing test has passed.
  if (truncates && was_there && ::ftruncate(fd, 0) != 0) {
    // close may overwrite errno, so it is saved first.
    const int err = errno;
    ::close(fd);
    SetLastError(error_from_errno(err, path));
    return -1;
  }
  // These are hints to the kernel's read-ahead; a failure changes nothing for the caller, so the
  // result is ignored.
  if (flags_and_attributes & FILE_FLAG_SEQUENTIAL_SCAN)
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  else if (flags_and_attributes & FILE_FLAG_RANDOM_ACCESS)
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
  if (existed != nullptr)
    *existed = was_there;
  return fd;
}

namespace {

std::shared_ptr<FileObject> file_of(HANDLE handle) { return lookup_handle_as<FileObject>(handle); }

} // namespace
} // namespace win32

using namespace win32;

namespace {

// "CONOUT$" and "CONIN$" are the controlling terminal.
bool is_console_name(LPCSTR name) {
  return name != nullptr &&
         (::strcasecmp(name, "CONOUT$") == 0 || ::strcasecmp(name, "CONIN$") == 0);
}

HANDLE open_console(DWORD access) {
  const bool reads = (access & GENERIC_READ) != 0;
  const bool writes = (access & GENERIC_WRITE) != 0;
  // Asking for neither access opens the terminal for reading.
  const int mode = reads && writes ? O_RDWR : writes ? O_WRONLY : O_RDONLY;
  // Fails when the process has no controlling terminal. O_NOCTTY keeps the open from giving it
  // one.
  const int fd = ::open("/dev/tty", mode | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  HANDLE handle = insert_handle(std::make_shared<FileObject>(fd, true));
  if (handle == nullptr)
    return INVALID_HANDLE_VALUE;
  SetLastError(ERROR_SUCCESS);
  return handle;
}

} // namespace

extern "C" HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD share_mode, LPSECURITY_ATTRIBUTES,
                              DWORD disposition, DWORD flags_and_attributes, HANDLE) {
  // Console names bypass resolve_name, and the disposition and share mode have no effect on them.
  if (is_console_name(name))
    return open_console(access);
  std::string path;
  if (!resolve_name(name, path))
    return INVALID_HANDLE_VALUE;
  bool existed = false;
  const int fd = open_file(path, access, share_mode, disposition, flags_and_attributes, &existed);
  if (fd < 0)
    return INVALID_HANDLE_VALUE;
  // The FileObject owns fd from here on, so nothing below may close it directly.
  HANDLE handle = insert_handle(std::make_shared<FileObject>(fd, true));
  if (handle == nullptr)
    return INVALID_HANDLE_VALUE;
  const bool reports_existing =
      existed && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS);
  // Success sets the last error as well: callers of CREATE_ALWAYS and OPEN_ALWAYS read it to learn
  // whether the file was there before.
  SetLastError(reports_existing ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

extern "C" BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD count, LPDWORD read, LPOVERLAPPED) {
  if (read != nullptr)
    *read = 0;
  auto object = file_of(file);
  if (!object)
    return FALSE;
  if (buffer == nullptr && count > 0) {
    SetLastError(ERROR_NOACCESS);
    return FALSE;
  }
  // A regular file is read until the buffer is full or the file ends. Anything else returns after
  // the first successful read, because waiting for the full count could block on a terminal or
  // pipe that has no more to give yet.
  const bool whole = object->regular();
  auto *bytes = static_cast<char *>(buffer);
  DWORD done = 0;
  // A pipe opened before its writer came reads as ended until one has: wait for the first bytes
  // or for the writer's end.
  if (object->fifo() && count > 0) {
    // No timeout: the wait ends with data or when the writer hangs up. An interrupting signal
    // starts it again.
    struct pollfd ready {
      object->fd(), POLLIN, 0
    };
    while (::poll(&ready, 1, -1) < 0 && errno == EINTR) {
    }
  }
  while (done < count) {
    const ssize_t n = ::read(object->fd(), bytes + done, count - done);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      // Bytes that arrived before the error are still reported.
      if (read != nullptr)
        *read = done;
      // EBADF here means a descriptor not open for reading, and EISDIR a folder handle.
      SetLastError(errno == EISDIR || errno == EBADF ? ERROR_ACCESS_DENIED
                                                     : error_from_errno(errno));
      return FALSE;
    }
    done += static_cast<DWORD>(n);
    // The end of the file is a success with a short count. For a 10-byte file and a count of 16,
    // the first read gives 10, the second 0, and the call returns TRUE with 10.
    if (n == 0 || !whole)
      break;
  }
  if (read != nullptr)
    *read = done;
  return TRUE;
}

extern "C" BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD count, LPDWORD written, LPOVERLAPPED) {
  if (written != nullptr)
    *written = 0;
  auto object = file_of(file);
  if (!object)
    return FALSE;
  const auto *bytes = static_cast<const char *>(buffer);
  DWORD done = 0;
  // A write may take fewer bytes than offered, so the loop goes on with the rest, whatever the
  // kind of file.
  while (done < count) {
    const ssize_t n = ::write(object->fd(), bytes + done, count - done);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      if (written != nullptr)
        *written = done;
      // EBADF means the handle was opened without write access.
      SetLastError(errno == EBADF ? ERROR_ACCESS_DENIED : error_from_errno(errno));
      return FALSE;
    }
    done += static_cast<DWORD>(n);
  }
  if (written != nullptr)
    *written = done;
  return TRUE;
}

extern "C" DWORD SetFilePointer(HANDLE file, LONG distance, LPLONG distance_high, DWORD method) {
  auto object = file_of(file);
  if (!object)
    return INVALID_SET_FILE_POINTER;
  // Without a high half the distance is a signed 32-bit number. With one, both halves form a
  // single signed 64-bit number: high 1 and low 0 move by 4294967296, high -1 and low -16 move by
  // -16. The low half must be widened as unsigned, or its sign would spill into the high half.
  int64_t offset = distance;
  if (distance_high != nullptr)
    offset =
        static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(*distance_high)) << 32) |
                             static_cast<uint32_t>(distance));
  int whence = SEEK_SET;
  if (method == FILE_CURRENT)
    whence = SEEK_CUR;
  else if (method == FILE_END)
    whence = SEEK_END;
  else if (method != FILE_BEGIN) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  // Win32 refuses a position before the start with its own error code. A regular
  // file's lseek refuses it too (EINVAL, the method being valid); elsewhere a
  // backward move from the position or the end asks where that is first.
  if (offset < 0 && !object->regular()) {
    // Stays 0 for FILE_BEGIN, where a negative offset is therefore refused straight away.
    off_t base = 0;
    if (whence == SEEK_CUR) {
      base = ::lseek(object->fd(), 0, SEEK_CUR);
    } else if (whence == SEEK_END) {
      struct stat st {};
      base = ::fstat(object->fd(), &st) == 0 ? st.st_size : 0;
    }
    if (base + offset < 0) {
      SetLastError(ERROR_NEGATIVE_SEEK);
      return INVALID_SET_FILE_POINTER;
    }
  }
  const off_t result = ::lseek(object->fd(), offset, whence);
  if (result < 0) {
    if (errno == EINVAL && offset < 0 && object->regular())
      SetLastError(ERROR_NEGATIVE_SEEK);
    else
      SetLastError(errno == ESPIPE ? ERROR_INVALID_FUNCTION : error_from_errno(errno));
    return INVALID_SET_FILE_POINTER;
  }
  if (distance_high != nullptr)
    *distance_high = static_cast<LONG>(static_cast<uint64_t>(result) >> 32);
  else if (result > 0xFFFFFFFELL) {
    // The position does not fit the single 32-bit answer.
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  // With a high half in use, a valid low half can equal INVALID_SET_FILE_POINTER; only the last
  // error tells the two apart.
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(static_cast<uint64_t>(result) & 0xFFFFFFFFu);
}

// Cuts or extends the file so that it ends at the current position.
extern "C" BOOL SetEndOfFile(HANDLE file) {
  auto object = file_of(file);
  if (!object)
    return FALSE;
  const int fd = object->fd();
  const off_t position = ::lseek(fd, 0, SEEK_CUR);
  struct stat st {};
  if (position < 0 || ::fstat(fd, &st) != 0) {
    SetLastError(error_from_errno(errno));
    return FALSE;
  }
  if (position > st.st_size) {
    // Growth reserves real blocks first, so a full disk shows up here and not at a later write
    // into a hole. With size 100 and position 250, 150 bytes are reserved from offset 100. The
    // error is the return value, not errno; those not handled below fall through to ftruncate,
    // which can extend without reserving.
    const int err = ::posix_fallocate(fd, st.st_size, position - st.st_size);
    if (err == ENOSPC || err == EDQUOT || err == EFBIG) {
      SetLastError(ERROR_DISK_FULL);
      return FALSE;
    }
    if (err == EBADF) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
  }
  if (::ftruncate(fd, position) != 0) {
    const int err = errno;
    // ftruncate reports a descriptor not open for writing as EINVAL or EBADF.
    SetLastError(err == EINVAL || err == EBADF ? ERROR_ACCESS_DENIED : error_from_errno(err));
    return FALSE;
  }
  return TRUE;
}

extern "C" DWORD GetFileSize(HANDLE file, LPDWORD size_high) {
  auto object = file_of(file);
  if (!object)
    return INVALID_FILE_SIZE;
  struct stat st {};
  if (::fstat(object->fd(), &st) != 0) {
    SetLastError(error_from_errno(errno));
    return INVALID_FILE_SIZE;
  }
  const auto size = static_cast<uint64_t>(st.st_size);
  if (size_high != nullptr)
    *size_high = static_cast<DWORD>(size >> 32);
  // A size of 0x1FFFFFFFF returns 0xFFFFFFFF, the same value as INVALID_FILE_SIZE, so success has
  // to clear the last error.
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(size & 0xFFFFFFFFu);
}

extern "C" DWORD GetFileType(HANDLE file) {
  auto object = file_of(file);
  if (!object)
    return FILE_TYPE_UNKNOWN; // the lookup set ERROR_INVALID_HANDLE
  // FILE_TYPE_UNKNOWN is both an answer and the failure value, so the last error accompanies it.
  SetLastError(object->type() == FILE_TYPE_UNKNOWN ? ERROR_INVALID_FUNCTION : ERROR_SUCCESS);
  return object->type();
}

extern "C" BOOL FlushFileBuffers(HANDLE file) {
  auto object = file_of(file);
  if (!object)
    return FALSE;
  // EINVAL comes from descriptors that cannot be synced, such as pipes, and EROFS from read-only
  // file systems; both count as flushed.
  if (::fsync(object->fd()) != 0 && errno != EINVAL && errno != EROFS) {
    SetLastError(error_from_errno(errno));
    return FALSE;
  }
  return TRUE;
}

// Hands out the same handle for a stream until that handle is closed. The object is kept beside
// the handle because a handle value alone does not show whether its slot has been reused.
extern "C" HANDLE GetStdHandle(DWORD which) {
  int fd = -1;
  if (which == STD_INPUT_HANDLE)
    fd = 0;
  else if (which == STD_OUTPUT_HANDLE)
    fd = 1;
  else if (which == STD_ERROR_HANDLE)
    fd = 2;
  if (fd < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  static std::shared_mutex lock;
  static std::array<HANDLE, 3> handles{};
  static std::array<std::shared_ptr<FileObject>, 3> objects{};
  {
    // Asked at every read and write of some callers: threads that find the handle made
    // share the lock.
    std::shared_lock shared(lock);
    if (handles[fd] != nullptr && lookup_handle_as<FileObject>(handles[fd]) == objects[fd])
      return handles[fd];
  }
  // The test is repeated under the exclusive lock, since another thread may have made the handle
  // after the shared lock was released.
  std::lock_guard guard(lock);
  // A closed standard handle is made again on the next request; its slot
  // may hold another object by then.
  if (handles[fd] == nullptr || lookup_handle_as<FileObject>(handles[fd]) != objects[fd]) {
    objects[fd] = std::make_shared<FileObject>(fd, false);
    handles[fd] = insert_handle(objects[fd]);
    // The slot stays null, so the next request tries again.
    if (handles[fd] == nullptr)
      return INVALID_HANDLE_VALUE;
  }
  return handles[fd];
}

extern "C" BOOL GetFileInformationByHandle(HANDLE file, LPBY_HANDLE_FILE_INFORMATION info) {
  auto object = file_of(file);
  if (!object)
    return FALSE;
  struct stat st {};
  if (::fstat(object->fd(), &st) != 0) {
    SetLastError(error_from_errno(errno));
    return FALSE;
  }
  // No name is at hand here, so a dot file is not marked hidden, although GetFileAttributesA marks
  // it.
  DWORD attributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
  if (!(st.st_mode & S_IWUSR))
    attributes |= FILE_ATTRIBUTE_READONLY;
  auto ft = [](const timespec &ts) {
    return make_filetime(
        unix_ms_to_filetime(static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000));
  };
  info->dwFileAttributes = attributes;
  info->ftCreationTime = ft(st.st_ctim);
  info->ftLastAccessTime = ft(st.st_atim);
  info->ftLastWriteTime = ft(st.st_mtim);
  info->dwVolumeSerialNumber = static_cast<DWORD>(st.st_dev);
  info->nFileSizeHigh = static_cast<DWORD>(static_cast<uint64_t>(st.st_size) >> 32);
  info->nFileSizeLow = static_cast<DWORD>(static_cast<uint64_t>(st.st_size) & 0xFFFFFFFFu);
  info->nNumberOfLinks = static_cast<DWORD>(st.st_nlink);
  // The inode number fills the file index; together with the volume number it lets callers see
  // that two handles refer to the same file.
  info->nFileIndexHigh = static_cast<DWORD>(static_cast<uint64_t>(st.st_ino) >> 32);
  info->nFileIndexLow = static_cast<DWORD>(static_cast<uint64_t>(st.st_ino) & 0xFFFFFFFFu);
  return TRUE;
}
