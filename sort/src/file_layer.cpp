#include "file_layer.h"

#include "sort_records.h"

#include "files/path_resolve.h"
#include "leftovers.hpp"
#include "outfile.hpp"
#include "stop.hpp"

#include <win32/crt.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace vlqn {
namespace {

std::mutex fault_lock;
std::vector<std::string> disk_full_dirs;
bool full_while_writing = false;

bool endsWithSeparator(const std::string &name) {
  return !name.empty() && (name.back() == '/' || name.back() == '\\');
}

bool injectedFull(const std::string &name, bool writing) {
  std::lock_guard<std::mutex> hold(fault_lock);
  if (writing != full_while_writing)
    return false;
  for (const auto &dir : disk_full_dirs) {
    std::string prefix = dir;
    if (!endsWithSeparator(prefix))
      prefix += '/';
    if (name.compare(0, prefix.size(), prefix) == 0)
      return true;
  }
  return false;
}

int openMessage(int kind, const std::string &name, uint32_t code) {
  switch (kind) {
  case kInputFile:
    issueMessage(36, "Cannot open input file <%1$s>, rc=%2$d", 2, name, code);
    return 36;
  case kOutputFile:
    issueMessage(57, "Cannot open output file <%1$s>, rc=%2$d", 2, name, code);
    return 57;
  default:
    issueMessage(58, "Cannot open temporary file <%1$s>, rc=%2$d", 2, name, code);
    return 58;
  }
}

bool injectedDiskFull(const std::string &name) { return injectedFull(name, false); }

} // namespace

void setDiskFullDirectories(const std::vector<std::string> &directories, bool while_writing) {
  std::lock_guard<std::mutex> hold(fault_lock);
  disk_full_dirs = directories;
  full_while_writing = while_writing;
}

bool injectedFullWhileWriting(const std::string &name) { return injectedFull(name, true); }

FileHandle invalidHandle() { return INVALID_HANDLE_VALUE; }

FileHandle standardHandle(int which) {
  static const DWORD ids[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  return GetStdHandle(ids[which]);
}

int openForRead(int kind, const std::string &name, FileHandle *out, uint32_t *system_code) {
  HANDLE h = CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  uint32_t code = h == INVALID_HANDLE_VALUE ? GetLastError() : 0;
  if (system_code != nullptr)
    *system_code = code;
  *out = h;
  if (h != INVALID_HANDLE_VALUE)
    return 0;
  if (kind < 0 || kind > 3)
    return internalError(1011);
  return openMessage(kind, name, code);
}

int openToConsume(const std::string &name, FileHandle *out, int *discard, uint32_t *system_code) {
  int rc = openForRead(kTempFile, name, out, system_code);
  *discard = rc == 0 ? ::open(name.c_str(), O_WRONLY | O_CLOEXEC) : -1;
  return rc;
}

bool discardRead(int discard, uint64_t from, uint64_t to) {
  if (discard < 0 || to <= from)
    return discard >= 0;
  return ::fallocate(discard, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, static_cast<off_t>(from),
                     static_cast<off_t>(to - from)) == 0;
}

FileHandle createPlainFile(const std::string &name, uint32_t *system_code) {
  HANDLE h = CreateFileA(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         CREATE_ALWAYS, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  *system_code = h == INVALID_HANDLE_VALUE ? GetLastError() : 0;
  return h;
}

int openForWrite(int kind, const std::string &name, FileHandle *out, uint32_t *system_code) {
  HANDLE h = CreateFileA(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         CREATE_ALWAYS, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  uint32_t code = h == INVALID_HANDLE_VALUE ? GetLastError() : 0;
  if (system_code != nullptr)
    *system_code = code;
  *out = h;
  if (h != INVALID_HANDLE_VALUE)
    return 0;
  if (kind < 0 || kind > 3)
    return internalError(1012);
  return openMessage(kind, name, code);
}

uint32_t createSizedFile(const std::string &name, uint64_t size, FileHandle *out) {
  *out = INVALID_HANDLE_VALUE;
  if (injectedDiskFull(name))
    return ERROR_DISK_FULL;
  HANDLE h = CreateFileA(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         CREATE_ALWAYS, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (h == INVALID_HANDLE_VALUE)
    return GetLastError();
  LONG high = static_cast<LONG>(size >> 32);
  if (SetFilePointer(h, static_cast<LONG>(size & 0xFFFFFFFFu), &high, FILE_BEGIN) ==
          INVALID_SET_FILE_POINTER &&
      GetLastError() != 0) {
    uint32_t code = GetLastError();
    CloseHandle(h);
    DeleteFileA(name.c_str());
    return code;
  }
  if (!SetEndOfFile(h)) {
    uint32_t code = GetLastError();
    CloseHandle(h);
    DeleteFileA(name.c_str());
    return code;
  }
  SetFilePointer(h, 0, nullptr, FILE_BEGIN);
  *out = h;
  return 0;
}

uint32_t createRunFile(const std::string &name, uint64_t size, FileHandle *out) {
  *out = INVALID_HANDLE_VALUE;
  if (injectedDiskFull(name))
    return ERROR_DISK_FULL;
  std::string dir = name.substr(0, name.find_last_of("/\\") + 1);
  struct statvfs room {};
  if (::statvfs(dir.empty() ? "." : dir.c_str(), &room) == 0 &&
      static_cast<uint64_t>(room.f_bavail) * room.f_frsize < size)
    return ERROR_DISK_FULL;
  HANDLE h = CreateFileA(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         CREATE_ALWAYS, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (h == INVALID_HANDLE_VALUE)
    return GetLastError();
  *out = h;
  return 0;
}

int setFileEnd(FileHandle handle, uint64_t size) {
  LONG high = static_cast<LONG>(size >> 32);
  SetFilePointer(handle, static_cast<LONG>(size & 0xFFFFFFFFu), &high, FILE_BEGIN);
  if (!SetEndOfFile(handle)) {
    issueMessage(255, "System call %1$s failed with return code %2$d", 2, "SetEndOfFile",
                 static_cast<long long>(GetLastError()));
    return 255;
  }
  return 0;
}

namespace {

// Standard input and output, FIFOs and devices may wait for their partner without end; a sort
// that has been stopped (by a trapped signal, say) does not wait on them. False when it is
// stopped.
bool waitForStream(int fd, short events) {
  SortContext *context = boundValue();
  if (context == nullptr)
    return true;
  return orx::wait_ready(fd, events, [context] { return context->stopped(); });
}

// A read of HANDLE (standard input when FROM_STDIN) that may wait (it is no regular file)
// waits first where a stop ends it.
bool waitToRead(FileHandle handle, bool from_stdin) {
  if (from_stdin)
    return waitForStream(0, POLLIN);
  // The handle knows its kind from its open: a read of a file costs no call beside it.
  const DWORD type = GetFileType(handle);
  if (type == FILE_TYPE_DISK || type == FILE_TYPE_UNKNOWN)
    return true;
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), 0);
  if (fd < 0)
    return true;
  const bool go_on = waitForStream(fd, POLLIN);
  ::close(fd);
  return go_on;
}

} // namespace

int readFile(FileHandle handle, void *buffer, size_t size, size_t *read, uint32_t *system_code) {
  bool from_stdin = handle == standardHandle(0);
  size_t done = 0;
  *read = 0;
  // Standard input answers what one read gives: keep asking until the request is met.
  while (done < size) {
    if (!waitToRead(handle, from_stdin))
      return boundValue()->currentReturnCode();
    DWORD want = static_cast<DWORD>(std::min<size_t>(size - done, from_stdin ? 4096 : 1u << 30));
    DWORD got = 0;
    if (!ReadFile(handle, static_cast<char *>(buffer) + done, want, &got, nullptr)) {
      uint32_t code = GetLastError();
      if (system_code != nullptr)
        *system_code = code;
      if (code == ERROR_INVALID_HANDLE)
        break;
      issueMessage(255, "System call %1$s failed with return code %2$d", 2, "ReadFile",
                   static_cast<long long>(code));
      return 255;
    }
    if (got == 0)
      break;
    done += got;
  }
  *read = done;
  return 0;
}

namespace {

// A file is written this many bytes a call at most. The page cache takes memory for a write in
// blocks of its size: where the machine's memory is still being filled for the first time,
// blocks of a megabyte cost several times as much system time to make ready as the same bytes
// in 64 KiB pieces (300 MB written: 0.44 s against 0.06 s), which cost a few thousand calls.
constexpr size_t kWritePiece = 64 * 1024;

} // namespace

bool writeWhole(FileHandle handle, const void *buffer, size_t size, uint32_t *system_code) {
  bool to_stdout = handle == standardHandle(1);
  size_t done = 0;
  while (done < size) {
    if (to_stdout && !waitForStream(1, POLLOUT)) {
      *system_code = ERROR_OPERATION_ABORTED;
      return false;
    }
    DWORD want = static_cast<DWORD>(std::min<size_t>(size - done, to_stdout ? 4096 : kWritePiece));
    DWORD put = 0;
    if (!WriteFile(handle, static_cast<const char *>(buffer) + done, want, &put, nullptr) ||
        put == 0) {
      *system_code = GetLastError();
      return false;
    }
    done += put;
  }
  return true;
}

namespace {

// A failed write of the output: a closed pipe stops the sort, anything else is reported.
int writeFailed(uint32_t code) {
  SortContext *context = boundValue();
  if (code == ERROR_BROKEN_PIPE && context != nullptr) {
    stopOnBrokenPipe(*context);
    return context->currentReturnCode();
  }
  issueMessage(255, "System call %1$s failed with return code %2$d", 2, "WriteFile",
               static_cast<long long>(code));
  return 255;
}

} // namespace

int writeFile(FileHandle handle, const void *buffer, size_t size, uint32_t *system_code) {
  uint32_t code = 0;
  if (writeWhole(handle, buffer, size, &code))
    return 0;
  if (system_code != nullptr)
    *system_code = code;
  if (code == ERROR_INVALID_HANDLE)
    return 0;
  return writeFailed(code);
}

uint32_t outputErrorCode(int error) {
  switch (error) {
  case ENOENT:
  case ENOTDIR:
    return ERROR_PATH_NOT_FOUND;
  case ENOSPC:
  case EDQUOT:
    return ERROR_DISK_FULL;
  case ENAMETOOLONG:
    return ERROR_FILENAME_EXCED_RANGE;
  case EMFILE:
  case ENFILE:
    return ERROR_TOO_MANY_OPEN_FILES;
  case EROFS:
    return ERROR_WRITE_PROTECT;
  case EPIPE:
    return ERROR_BROKEN_PIPE;
  default:
    return ERROR_ACCESS_DENIED;
  }
}

int writeOutput(orx::OutputFile &file, const void *buffer, size_t size, uint32_t *system_code) {
  const auto *bytes = static_cast<const char *>(buffer);
  int error = 0;
  if (!file.direct()) {
    for (size_t done = 0; error == 0 && done < size; done += kWritePiece)
      error = file.write(bytes + done, std::min(size - done, kWritePiece));
  } else {
    // A device or FIFO may wait for its reader without end: a stopped sort does not.
    for (size_t done = 0; error == 0 && done < size;) {
      if (!waitForStream(file.fd(), POLLOUT)) {
        if (system_code != nullptr)
          *system_code = ERROR_OPERATION_ABORTED;
        return writeFailed(ERROR_OPERATION_ABORTED);
      }
      const size_t part = std::min<size_t>(size - done, 4096);
      error = file.write(bytes + done, part);
      done += part;
    }
  }
  if (error == 0)
    return 0;
  const uint32_t code = outputErrorCode(error);
  if (system_code != nullptr)
    *system_code = code;
  return writeFailed(code);
}

int writeOutputAt(orx::OutputFile &file, uint64_t offset, const void *buffer, size_t size,
                  uint32_t *system_code) {
  const auto *bytes = static_cast<const char *>(buffer);
  int error = 0;
  for (size_t done = 0; error == 0 && done < size; done += kWritePiece)
    error = file.write_at(offset + done, bytes + done, std::min(size - done, kWritePiece));
  if (error == 0)
    return 0;
  const uint32_t code = outputErrorCode(error);
  if (system_code != nullptr)
    *system_code = code;
  return writeFailed(code);
}

int openForRanges(const std::string &name, uint32_t *system_code) {
  int fd = ::open(name.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0 && system_code != nullptr)
    *system_code = errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED;
  return fd;
}

int readAt(int fd, void *buffer, size_t size, uint64_t offset, size_t *read) {
  size_t done = 0;
  while (done < size) {
    ssize_t got = ::pread(fd, static_cast<char *>(buffer) + done, size - done,
                          static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0) {
      issueMessage(255, "System call %1$s failed with return code %2$d", 2, "ReadFile",
                   static_cast<long long>(errno));
      return 255;
    }
    if (got == 0)
      break;
    done += static_cast<size_t>(got);
  }
  *read = done;
  return 0;
}

// The kernel grows a descriptor table that threads share only after a grace period of some
// milliseconds, each time it doubles: grown here once to what is wanted, not run by run. A
// soft limit of open files below what is wanted is raised, as far as the hard limit allows.
void reserveDescriptors(size_t count) {
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur < 2)
    return;
  const int probe = ::open("/", O_PATH | O_CLOEXEC);
  if (probe < 0)
    return;
  // No table holds more than the kernel's own bound of a million or so.
  count = std::min<size_t>(count, size_t{1} << 20);
  // Room for the other files a sort keeps open beside its runs.
  const uint64_t needed = static_cast<uint64_t>(probe) + count + 64;
  if (needed > limit.rlim_cur && limit.rlim_cur < limit.rlim_max) {
    struct rlimit raised = limit;
    raised.rlim_cur = std::min<uint64_t>(needed, limit.rlim_max);
    if (::setrlimit(RLIMIT_NOFILE, &raised) == 0)
      limit = raised;
  }
  const uint64_t wanted = std::min<uint64_t>(probe + count, limit.rlim_cur - 1);
  if (wanted > static_cast<uint64_t>(probe)) {
    const int high = ::fcntl(probe, F_DUPFD_CLOEXEC, static_cast<int>(wanted));
    if (high >= 0)
      ::close(high);
  }
  ::close(probe);
}

int closeFile(FileHandle *handle) {
  if (*handle == INVALID_HANDLE_VALUE)
    return internalError(1018);
  HANDLE h = *handle;
  *handle = INVALID_HANDLE_VALUE;
  if (!CloseHandle(h)) {
    issueMessage(255, "System call %1$s failed with return code %2$d", 2, "CloseHandle",
                 static_cast<long long>(GetLastError()));
    return 255;
  }
  return 0;
}

int deleteFile(const std::string &name) {
  if (!DeleteFileA(name.c_str())) {
    issueMessage(255, "System call %1$s failed with return code %2$d", 2, "DeleteFile",
                 static_cast<long long>(GetLastError()));
    return 255;
  }
  return 0;
}

int inputSize(const std::string &name, uint64_t *size, bool *size_known, FileHandle *stream,
              uint32_t *system_code) {
  *size = 0;
  *size_known = false;
  *stream = INVALID_HANDLE_VALUE;
  // A disk file by its own name: its size is all that is wanted here, without an opening and
  // its checks of the file's sharing, which the read's own opening makes.
  struct stat file {};
  if (::stat(name.c_str(), &file) == 0 && S_ISREG(file.st_mode)) {
    *size = static_cast<uint64_t>(file.st_size);
    *size_known = true;
    return 0;
  }
  HANDLE h = CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    uint32_t code = GetLastError();
    if (system_code != nullptr)
      *system_code = code;
    issueMessage(36, "Cannot open input file <%1$s>, rc=%2$d", 2, name,
                 static_cast<long long>(code));
    return 36;
  }
  if (GetFileType(h) != FILE_TYPE_DISK) {
    *stream = h;
    return 0;
  }
  DWORD high = 0;
  DWORD low = GetFileSize(h, &high);
  CloseHandle(h);
  *size = (static_cast<uint64_t>(high) << 32) | low;
  *size_known = true;
  return 0;
}

std::string sortDirectoryName(const std::string &dir, int pid, int slot) {
  std::string name = dir;
  if (!endsWithSeparator(name))
    name += '/';
  return name + std::to_string(pid) + "." + std::to_string(slot);
}

std::string makeWorkFileName(const std::string &sort_dir, int number) {
  return sort_dir + "/" + std::to_string(number);
}

namespace {

bool allDigits(const char *text) {
  if (*text == '\0')
    return false;
  for (; *text != '\0'; ++text)
    if (*text < '0' || *text > '9')
      return false;
  return true;
}

// The process number in a per-sort directory's name ("<process>.<slot>"), or 0.
pid_t sortDirectoryOwner(const char *name) {
  const char *dot = std::strchr(name, '.');
  if (dot == nullptr || dot == name || dot - name > 9 || !allDigits(dot + 1))
    return 0;
  pid_t pid = 0;
  for (const char *p = name; p < dot; ++p) {
    if (*p < '0' || *p > '9')
      return 0;
    pid = pid * 10 + (*p - '0');
  }
  return pid;
}

// The numbered work files of the per-sort directory FD, then the directory NAME in PARENT itself;
// anything else in it keeps it.
void removeSortDirectory(int parent, const char *name, int fd) {
  const int listing = ::dup(fd);
  DIR *folder = listing >= 0 ? ::fdopendir(listing) : nullptr;
  if (folder == nullptr) {
    if (listing >= 0)
      ::close(listing);
    return;
  }
  while (const dirent *entry = ::readdir(folder)) {
    struct stat st {};
    if (allDigits(entry->d_name) && ::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(st.st_mode))
      ::unlinkat(fd, entry->d_name, 0);
  }
  ::closedir(folder);
  ::unlinkat(parent, name, AT_REMOVEDIR);
}

// The process number in an index entry's name ("<process>.<slot>.<n>"), or 0.
pid_t indexEntryOwner(const char *name) {
  const char *last = std::strrchr(name, '.');
  if (last == nullptr || !allDigits(last + 1))
    return 0;
  return sortDirectoryOwner(std::string(name, last).c_str());
}

// The index of the per-sort directories in use: an entry "<process>.<slot>.<n>" for each, a
// symbolic link to the directory, made before it and taken away after it. A sort's start reads
// the index, not the temporary directories (a few entries against all that a shared temporary
// folder holds), to find what killed sorts left.
std::string sortDirectoryIndex() { return win32::config_directory() + "/vlqnsort-work"; }

// PATH made absolute against the current folder: the index's links name their directories
// from anywhere.
std::string absolutePath(const std::string &path) {
  if (!path.empty() && path[0] == '/')
    return path;
  char here[PATH_MAX];
  if (::getcwd(here, sizeof here) == nullptr)
    return path;
  return std::string(here) + "/" + path;
}

// Enters the per-sort directory INDEX in the index before it is made; false when the index
// cannot be written (the directory is still made, and a later sort that spills finds it).
bool enterSortDirectory(SortWorkArea &work, size_t index) {
  const std::string &entry = work.sort_dir_entries[index];
  const std::string target = absolutePath(work.sort_dirs[index]);
  for (int attempt = 0; attempt < 4; ++attempt) {
    if (::symlink(target.c_str(), entry.c_str()) == 0)
      return true;
    if (errno == ENOENT) { // no index yet, or another sort's end took the empty one away
      if (::mkdir(work.sort_dir_index.c_str(), 0700) != 0 && errno == ENOENT)
        win32::made_config_directory(); // a user's first sort that spills
    } else if (errno == EEXIST)         // a killed process of the same number left it
      (void)::unlink(entry.c_str());
    else
      return false;
  }
  return false;
}

// Takes the per-sort directory INDEX out of the index, and the index away once it is empty.
void leaveSortDirectory(const SortWorkArea &work, size_t index) {
  if (index >= work.sort_dir_entries.size() || work.sort_dir_entries[index].empty())
    return;
  (void)::unlink(work.sort_dir_entries[index].c_str());
  (void)::rmdir(work.sort_dir_index.c_str());
}

} // namespace

void sweepIndexedLeftovers(SortContext &context) {
  SortWorkArea &work = context.work;
  work.sort_dir_index = sortDirectoryIndex();
  DIR *listing = ::opendir(work.sort_dir_index.c_str());
  if (listing == nullptr)
    return;
  const int at = ::dirfd(listing);
  while (const dirent *entry = ::readdir(listing)) {
    const pid_t pid = indexEntryOwner(entry->d_name);
    if (pid <= 0 || pid == ::getpid() || ::kill(pid, 0) == 0 || errno == EPERM)
      continue;
    char target[PATH_MAX];
    const ssize_t length = ::readlinkat(at, entry->d_name, target, sizeof target - 1);
    if (length > 0) {
      target[length] = '\0';
      // The directory itself, by the rules of the sweep of a temporary directory: of that
      // naming, this user's, its process gone and its lock free.
      char *slash = std::strrchr(target, '/');
      const std::string parent = slash == nullptr  ? std::string(".")
                                 : slash == target ? std::string("/")
                                                   : std::string(target, slash);
      const char *name = slash == nullptr ? target : slash + 1;
      const int folder = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (folder >= 0) {
        if (sortDirectoryOwner(name) == pid)
          orx::remove_leftover(folder, name, pid, S_IFDIR, removeSortDirectory);
        ::close(folder);
      }
    }
    (void)::unlinkat(at, entry->d_name, 0);
  }
  ::closedir(listing);
  (void)::rmdir(work.sort_dir_index.c_str());
}

namespace {

int invalidTempDir(const std::string &dir) {
  issueMessage(12, "Invalid temporary directory <%1$s> specified", 1, dir);
  return 12;
}

// Makes the per-sort directory INDEX, named already.
int createTempDir(SortContext &context, size_t index) {
  SortWorkArea &work = context.work;
  const std::string &dir = context.spec.tdirs[index];
  const std::string &name = work.sort_dirs[index];
  // What killed sorts left here that the index does not name (it could not be written, or a
  // sort of another configuration made it) goes with the first sort that spills here.
  orx::remove_leftovers(dir, S_IFDIR, sortDirectoryOwner, removeSortDirectory);
  if (!enterSortDirectory(work, index))
    work.sort_dir_entries[index].clear();
  if (!CreateDirectoryA(name.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
    leaveSortDirectory(work, index);
    return invalidTempDir(dir);
  }
  work.sort_dir_made[index] = true;
  // Held while the sort runs: a later sort removes only directories whose lock is free.
  const int lock = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (lock >= 0 && ::flock(lock, LOCK_EX | LOCK_NB) == 0)
    work.sort_dir_locks[index] = lock;
  else if (lock >= 0)
    ::close(lock);
  return 0;
}

} // namespace

int nameTempDir(SortContext &context, size_t index) {
  SortWorkArea &work = context.work;
  const std::string &dir = context.spec.tdirs[index];
  work.sort_dirs[index] = sortDirectoryName(dir, context.run.process_number, context.slot);
  if (work.sort_dir_entries.size() <= index)
    work.sort_dir_entries.resize(index + 1);
  work.sort_dir_entries[index] = work.sort_dir_index + "/" +
                                 std::to_string(context.run.process_number) + "." +
                                 std::to_string(context.slot) + "." + std::to_string(index);
  // The folder the per-sort directory goes into (an empty name stands for the root, as the
  // per-sort directory's name has it).
  DWORD attributes = GetFileAttributesA(dir.empty() ? "/" : dir.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
    return invalidTempDir(dir);
  return 0;
}

int ensureTempDir(SortContext &context, size_t index) {
  SortWorkArea &work = context.work;
  std::lock_guard<std::mutex> hold(work.sort_dir_lock);
  return work.sort_dir_made[index] ? 0 : createTempDir(context, index);
}

int removeTempDir(SortContext &context, size_t index) {
  SortWorkArea &work = context.work;
  if (index < work.sort_dir_locks.size() && work.sort_dir_locks[index] >= 0) {
    ::close(work.sort_dir_locks[index]);
    work.sort_dir_locks[index] = -1;
  }
  if (index >= work.sort_dir_made.size() || !work.sort_dir_made[index])
    return 0;
  work.sort_dir_made[index] = false;
  if (!RemoveDirectoryA(work.sort_dirs[index].c_str())) {
    issueMessage(255, "System call %1$s failed with return code %2$d", 2, "RemoveDirectory",
                 static_cast<long long>(GetLastError()));
    return 255;
  }
  leaveSortDirectory(work, index);
  return 0;
}

} // namespace vlqn
