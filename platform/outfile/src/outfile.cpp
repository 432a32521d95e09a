#include "outfile.hpp"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orx {

namespace {

// The temporary files not yet committed, for a signal handler to remove: a fixed table, as a
// handler may not allocate.
constexpr int pending_slots = 32;
struct Pending {
  std::atomic<int> state{0}; // 0 free, 1 being filled, 2 holds a name
  char name[PATH_MAX];
};
Pending pending[pending_slots];

int claim(const std::string &name) {
  if (name.size() >= PATH_MAX)
    return -1;
  for (int i = 0; i < pending_slots; ++i) {
    int expected = 0;
    if (pending[i].state.compare_exchange_strong(expected, 1)) {
      std::memcpy(pending[i].name, name.c_str(), name.size() + 1);
      pending[i].state.store(2);
      return i;
    }
  }
  return -1;
}

void release(int slot) {
  if (slot >= 0)
    pending[slot].state.store(0);
}

std::string folder_of(const std::string &path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos)
    return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A file in FOLDER with no name, which the system removes however the process ends: -1 where
// the file system has none, or where it could not be given a name at the end (no /proc).
int open_unnamed(const std::string &folder) {
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0)
    return -1;
  struct stat st {};
  if (::stat(("/proc/self/fd/" + std::to_string(fd)).c_str(), &st) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Gives the unnamed file FD the name PATTERN with its last six characters made unique: 0, or
// the errno value.
int name_unnamed(int fd, std::string &pattern) {
  static constexpr std::string_view letters =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  const std::string source = "/proc/self/fd/" + std::to_string(fd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char bytes[6] = {};
    if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes))
      return errno != 0 ? errno : EIO;
    for (size_t k = 0; k < sizeof bytes; ++k)
      pattern[pattern.size() - sizeof bytes + k] = letters[bytes[k] % letters.size()];
    if (::linkat(AT_FDCWD, source.c_str(), AT_FDCWD, pattern.c_str(), AT_SYMLINK_FOLLOW) == 0)
      return 0;
    if (errno != EEXIST)
      return errno;
  }
  return EEXIST;
}

// The name of a temporary beside TARGET: ".NAME.XXXXXX" in its folder.
std::string temporary_pattern(const std::string &target) {
  const std::string folder = folder_of(target);
  const std::string base = target.substr(target.rfind('/') + 1);
  return (folder == "/" ? std::string() : folder) + "/." + base + ".XXXXXX";
}

} // namespace

void remove_pending_outputs() noexcept {
  for (Pending &p : pending)
    if (p.state.load() == 2)
      ::unlink(p.name);
}

int follow_links(const std::string &path, std::string &target) {
  target = path;
  for (int depth = 0; depth < 40; ++depth) {
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
      return 0;
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink(target.c_str(), buffer, sizeof buffer - 1);
    if (n < 0)
      return 0;
    const std::string link(buffer, static_cast<size_t>(n));
    if (!link.empty() && link[0] == '/')
      target = link;
    else {
      const std::string folder = folder_of(target);
      target = (folder == "/" ? std::string() : folder) + "/" + link;
    }
  }
  return ELOOP;
}

int OutputFile::open(const std::string &path) {
  discard();
  direct_ = false;
  if (path.empty())
    return ENOENT;
  if (const int e = follow_links(path, target_); e != 0)
    return e;
  struct stat st {};
  const bool exists = ::stat(target_.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode))
    return EISDIR;
  if (exists && !S_ISREG(st.st_mode)) {
    fd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd_ < 0)
      return errno;
    direct_ = true;
    return 0;
  }
  if (exists && ::access(target_.c_str(), W_OK) != 0)
    return errno;
  if (exists)
    mode_ = st.st_mode & 07777;
  else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode_ = 0666 & ~mask;
  }
  // Unnamed until the commit, a temporary that a killed process leaves behind is no file at all.
  fd_ = open_unnamed(folder_of(target_));
  if (fd_ >= 0)
    return 0;
  temporary_ = temporary_pattern(target_);
  fd_ = ::mkostemp(temporary_.data(), O_CLOEXEC);
  if (fd_ < 0) {
    const int e = errno;
    temporary_.clear();
    return e;
  }
  slot_ = claim(temporary_);
  return 0;
}

int OutputFile::write(const void *data, size_t count) {
  if (fd_ < 0)
    return EBADF;
  auto *p = static_cast<const char *>(data);
  while (count > 0) {
    const ssize_t n = ::write(fd_, p, count);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      return errno;
    if (n == 0)
      return ENOSPC;
    p += n;
    count -= static_cast<size_t>(n);
  }
  return 0;
}

int OutputFile::commit() {
  if (fd_ < 0)
    return EBADF;
  int e = 0;
  if (!direct_ && ::fchmod(fd_, mode_) != 0)
    e = errno;
  if (!direct_ && e == 0 && temporary_.empty()) {
    temporary_ = temporary_pattern(target_);
    e = name_unnamed(fd_, temporary_);
    if (e == 0)
      slot_ = claim(temporary_);
    else
      temporary_.clear();
  }
  if (::close(fd_) != 0 && e == 0)
    e = errno;
  fd_ = -1;
  if (!direct_ && e == 0 && ::rename(temporary_.c_str(), target_.c_str()) != 0)
    e = errno;
  if (!direct_ && e != 0 && !temporary_.empty())
    ::unlink(temporary_.c_str());
  release(slot_);
  slot_ = -1;
  temporary_.clear();
  return e;
}

void OutputFile::discard() {
  if (fd_ >= 0)
    ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty())
    ::unlink(temporary_.c_str());
  release(slot_);
  slot_ = -1;
  temporary_.clear();
}

} // namespace orx
