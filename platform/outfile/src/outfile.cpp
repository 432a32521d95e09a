#include "outfile.hpp"

#include "leftovers.hpp"
#include "pending.hpp"
#include "stop.hpp"
#include "workfolder.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace orx {

namespace {

// The temporary files not yet committed and the work folders, for a signal handler to remove:
// a fixed table, as a handler may not allocate.
constexpr int pending_slots = 48;
struct Pending {
  std::atomic<int> state{0}; // 0 free, 1 being filled, 2 a file's name, 3 a folder's name
  char name[PATH_MAX]{};
};
Pending pending[pending_slots];

// The threads now in a commit: a handler that ends the process waits until they are through,
// so that an output is either put in place whole or left as it was.
constexpr int committer_slots = 32;
std::atomic<pid_t> committers[committer_slots];
// Set once a handler has begun to end the process: no commit begins after it.
std::atomic<bool> ending{false};

pid_t own_thread() { return static_cast<pid_t>(::syscall(SYS_gettid)); }

int claim_name(const std::string &name, int kind) {
  if (name.size() >= PATH_MAX)
    return -1;
  for (int i = 0; i < pending_slots; ++i) {
    int expected = 0;
    if (pending[i].state.compare_exchange_strong(expected, 1)) {
      std::memcpy(pending[i].name, name.c_str(), name.size() + 1);
      pending[i].state.store(kind);
      return i;
    }
  }
  return -1;
}

int claim(const std::string &name) { return claim_name(name, 2); }

void release(int slot) {
  if (slot >= 0)
    pending[slot].state.store(0);
}

// Everything under the entry NAME of PARENT, and the entry; only system calls.
void remove_tree_at(int parent, const char *name, int depth) noexcept {
  if (::unlinkat(parent, name, 0) == 0 || (errno != EISDIR && errno != EPERM) || depth > 8)
    return;
  const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0)
    return;
  alignas(8) char buffer[2048];
  for (bool removed = true; removed;) {
    removed = false;
    ::lseek(fd, 0, SEEK_SET);
    for (long n; (n = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer)) > 0;) {
      for (long at = 0; at < n;) {
        // struct linux_dirent64: inode, offset, record length, type, name.
        unsigned short length;
        std::memcpy(&length, buffer + at + 16, sizeof length);
        const char *entry = buffer + at + 19;
        if (std::strcmp(entry, ".") != 0 && std::strcmp(entry, "..") != 0) {
          remove_tree_at(fd, entry, depth + 1);
          removed = true;
        }
        at += length;
      }
    }
  }
  ::close(fd);
  ::unlinkat(parent, name, AT_REMOVEDIR);
}

// A commit under way on this thread: the stop signals wait until it is through, and a handler on
// another thread waits for it.
class CommitGuard {
public:
  CommitGuard() {
    sigset_t stops;
    sigemptyset(&stops);
    for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM})
      sigaddset(&stops, signal);
    ::pthread_sigmask(SIG_BLOCK, &stops, &before_);
    const pid_t self = own_thread();
    for (int i = 0; i < committer_slots && slot_ < 0; ++i) {
      pid_t none = 0;
      if (committers[i].compare_exchange_strong(none, self))
        slot_ = i;
    }
  }
  ~CommitGuard() {
    if (slot_ >= 0)
      committers[slot_].store(0);
    ::pthread_sigmask(SIG_SETMASK, &before_, nullptr);
  }
  CommitGuard(const CommitGuard &) = delete;
  CommitGuard &operator=(const CommitGuard &) = delete;
  // False once the process is being ended: the commit is given up.
  bool may_go_on() const { return !ending.load(); }

private:
  sigset_t before_{};
  int slot_ = -1;
};

// Waits, for at most about ten seconds, until the commits of other threads are through.
void await_other_commits() noexcept {
  const pid_t self = own_thread();
  for (int round = 0; round < 10000; ++round) {
    bool busy = false;
    for (const std::atomic<pid_t> &committer : committers) {
      const pid_t thread = committer.load();
      busy = busy || (thread != 0 && thread != self);
    }
    if (!busy)
      return;
    const struct timespec pause = {0, 1000000};
    ::nanosleep(&pause, nullptr);
  }
}

std::string folder_of(const std::string &path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos)
    return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string in_folder(const std::string &folder, const std::string &name) {
  return (folder == "/" ? std::string() : folder) + "/" + name;
}

// The links' kernel views of open files: what their text names is not the file they open.
bool names_open_file(const std::string &path) {
  return path.rfind("/proc/", 0) == 0 || path.rfind("/dev/fd/", 0) == 0;
}

// PATH followed as follow_links does; THROUGH_PROC tells whether a step named an open file.
int follow(const std::string &path, std::string &target, bool &through_proc) {
  target = path;
  through_proc = names_open_file(path);
  for (int depth = 0; depth < 40; ++depth) {
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
      return 0;
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink(target.c_str(), buffer, sizeof buffer - 1);
    if (n < 0)
      return 0;
    const std::string link(buffer, static_cast<size_t>(n));
    target = !link.empty() && link[0] == '/' ? link : in_folder(folder_of(target), link);
    through_proc = through_proc || names_open_file(target);
  }
  return ELOOP;
}

// The descriptor PATH names as a standard stream or /dev/fd entry, or -1.
int stream_of(const std::string &path) {
  if (path == "/dev/stdout")
    return 1;
  if (path == "/dev/stderr")
    return 2;
  for (const char *prefix : {"/dev/fd/", "/proc/self/fd/"}) {
    const size_t length = std::strlen(prefix);
    if (path.rfind(prefix, 0) != 0 || path.size() == length || path.size() > length + 9)
      continue;
    int fd = 0;
    for (size_t i = length; i < path.size(); ++i) {
      if (path[i] < '0' || path[i] > '9')
        return -1;
      fd = fd * 10 + (path[i] - '0');
    }
    return fd;
  }
  return -1;
}

} // namespace

std::string random_suffix() {
  static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static std::atomic<unsigned> counter{0};
  unsigned char bytes[6] = {};
  if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
    const unsigned mix = static_cast<unsigned>(::getpid()) * 2654435761u + counter++;
    for (size_t i = 0; i < sizeof bytes; ++i)
      bytes[i] = static_cast<unsigned char>(mix >> (i * 5));
  }
  std::string suffix;
  for (unsigned char b : bytes)
    suffix += letters[b % (sizeof letters - 1)];
  return suffix;
}

namespace {

// The errors of a temporary that say the folder is closed to the process, not the disk full.
bool closed_folder(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// COUNT bytes of DATA at OFFSET of FD: 0, or the errno value.
int write_all_at(int fd, const char *data, size_t count, off_t offset) {
  while (count > 0) {
    const ssize_t n = ::pwrite(fd, data, count, offset);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      return errno;
    if (n == 0)
      return ENOSPC;
    data += n;
    offset += n;
    count -= static_cast<size_t>(n);
  }
  return 0;
}

// Bytes BEGIN to END of FROM, at the same places in TO.
int copy_range(int from, int to, off_t begin, off_t end) {
  char buffer[65536];
  while (begin < end) {
    const size_t want = static_cast<size_t>(std::min<off_t>(end - begin, sizeof buffer));
    const ssize_t got = ::pread(from, buffer, want, begin);
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0)
      return errno;
    if (got == 0)
      return EIO; // the temporary is shorter than it was
    if (const int error = write_all_at(to, buffer, static_cast<size_t>(got), begin))
      return error;
    begin += got;
  }
  return 0;
}

// A file in FOLDER with no name, which the system removes however the process ends: -1 where
// the file system has none, or where it could not be given a name at the end (no /proc).
int open_unnamed(const std::string &folder, mode_t mode) {
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
  if (fd < 0)
    return -1;
  struct stat st {};
  if (::stat(("/proc/self/fd/" + std::to_string(fd)).c_str(), &st) != 0) {
    ::close(fd);
    return -1;
  }
  // Held until the file is closed: the name it gets at the commit is never taken for a
  // leftover while this run lives.
  ::flock(fd, LOCK_EX | LOCK_NB);
  return fd;
}

// The temporaries are named ".NAME.orx<pid>_XXXXXX": the number of the process that made one.
pid_t temporary_owner(const char *name) {
  if (name[0] != '.')
    return 0;
  const char *tag = std::strstr(name + 1, ".orx");
  pid_t owner = 0;
  // The name of the output may hold the tag too: the last one that parses is the temporary's.
  for (; tag != nullptr; tag = std::strstr(tag + 1, ".orx"))
    if (const pid_t pid = numbered_name_owner(tag, ".orx"); pid > 0)
      owner = pid;
  return owner;
}

// Temporaries in FOLDER of writers that were killed between naming one and renaming it.
void remove_dead_temporaries(const std::string &folder) {
  remove_leftovers(folder, S_IFREG, temporary_owner,
                   [](int at, const char *name, int) { ::unlinkat(at, name, 0); });
}

extern "C" void end_by_signal(int signal) {
  remove_pending_outputs();
  // The action is the default again (SA_RESETHAND): the signal, blocked until the handler
  // returns, then ends the program as it would have.
  ::raise(signal);
}

} // namespace

int claim_pending_folder(const std::string &path) { return claim_name(path, 3); }
void release_pending(int slot) { release(slot); }
void remove_tree(int parent, const char *name) noexcept { remove_tree_at(parent, name, 0); }

void remove_pending_outputs() noexcept {
  const int saved = errno;
  ending.store(true);
  await_other_commits();
  for (Pending &p : pending) {
    const int state = p.state.load();
    if (state == 2)
      ::unlink(p.name);
    else if (state == 3)
      remove_tree(AT_FDCWD, p.name);
  }
  errno = saved;
}

void remove_pending_outputs_on_signals() {
  for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) {
    struct sigaction before {};
    if (::sigaction(signal, nullptr, &before) != 0 || (before.sa_flags & SA_SIGINFO) != 0 ||
        before.sa_handler != SIG_DFL)
      continue;
    struct sigaction action {};
    action.sa_handler = end_by_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    ::sigaction(signal, &action, nullptr);
  }
}

int follow_links(const std::string &path, std::string &target) {
  bool through_proc = false;
  return follow(path, target, through_proc);
}

int write_file(const std::string &path, const void *data, size_t count) {
  OutputFile out;
  if (const int e = out.open(path))
    return e;
  if (const int e = out.write(data, count))
    return e;
  return out.commit();
}

int OutputFile::open(const std::string &path, const Stopped &stopped) {
  discard();
  direct_ = false;
  keep_mode_ = false;
  fresh_ = false;
  target_ = path;
  if (path.empty())
    return ENOENT;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno != ENOENT)
      return errno;
    if (const int e = follow_links(path, target_))
      return e;
    // A new file: the temporary is made with the mode the umask gives it.
    fresh_ = true;
    return open_temporary(folder_of(target_));
  }
  if (S_ISDIR(st.st_mode))
    return EISDIR;
  if (!S_ISREG(st.st_mode))
    return open_direct(path, stopped);

  bool through_proc = false;
  if (const int e = follow(path, target_, through_proc))
    return e;
  struct stat named {};
  const bool same = ::stat(target_.c_str(), &named) == 0 && named.st_dev == st.st_dev &&
                    named.st_ino == st.st_ino;
  // A file opened through /proc is the file of the descriptor, whatever its name now is.
  const bool by_descriptor = through_proc || !same;
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
    return errno;
  mode_ = st.st_mode & 07777;
  keep_mode_ = true;
  bool keep_inode = by_descriptor || st.st_nlink > 1;
  int e = open_temporary(folder_of(target_));
  if (e != 0 && (closed_folder(e) || (by_descriptor && (e == ENOENT || e == ENOTDIR)))) {
    keep_inode = true;
    e = open_temporary(temporary_folder());
  }
  if (e != 0)
    return e;
  // A rename gives the file to whoever writes it: it keeps its owner where the process may
  // give it back, and is written in place where not.
  if (!keep_inode && (st.st_uid != ::geteuid() || st.st_gid != ::getegid()) &&
      ::fchown(fd_, st.st_uid, st.st_gid) != 0)
    keep_inode = true;
  if (keep_inode)
    if (const int p = open_in_place(by_descriptor ? path : target_); p != 0) {
      discard();
      return p;
    }
  return 0;
}

int OutputFile::open_direct(const std::string &path, const Stopped &stopped) {
  bool through_proc = false;
  if (follow(path, target_, through_proc) != 0 || through_proc)
    target_ = path;
  fd_ = open_waiting(path, O_WRONLY | O_CLOEXEC | O_NOCTTY, 0, stopped);
  if (fd_ < 0) {
    // A socket cannot be opened by name: a standard stream that is one is written as it is.
    const int e = errno;
    const int stream = stream_of(path);
    if (e != ENXIO || stream < 0 || (fd_ = ::fcntl(stream, F_DUPFD_CLOEXEC, 0)) < 0) {
      fd_ = -1;
      return e;
    }
  }
  direct_ = true;
  return 0;
}

int OutputFile::open_temporary(const std::string &folder) {
  remove_dead_temporaries(folder);
  // The mode of an existing file is set at the commit; the temporary stays private till then.
  const mode_t mode = keep_mode_ ? 0600 : 0666;
  // Unnamed until the commit, a temporary that a killed process leaves behind is no file at all.
  if (const int fd = open_unnamed(folder, mode); fd >= 0) {
    fd_ = fd;
    return 0;
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = temporary_name(folder);
    // Named for the signal handler before it exists: a signal right after the file is made
    // still removes it.
    const int slot = claim(name);
    // Read back when it is copied in place.
    const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
      const int e = errno;
      release(slot);
      if (e == EEXIST)
        continue;
      return e;
    }
    ::flock(fd, LOCK_EX | LOCK_NB);
    fd_ = fd;
    temporary_ = std::move(name);
    slot_ = slot;
    return 0;
  }
  return EEXIST;
}

// A name in FOLDER for the temporary of the target: ".NAME.orx<pid>_XXXXXX".
std::string OutputFile::temporary_name(const std::string &folder) const {
  std::string base = target_.substr(target_.rfind('/') + 1);
  if (base.size() > 200)
    base.resize(200); // room for the dot and the suffix within a name's length
  return in_folder(folder,
                   "." + base + ".orx" + std::to_string(::getpid()) + "_" + random_suffix());
}

// Gives the unnamed temporary its name beside the target, for the rename: 0, or the errno value.
int OutputFile::name_temporary() {
  const std::string source = "/proc/self/fd/" + std::to_string(fd_);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = temporary_name(folder_of(target_));
    const int slot = claim(name);
    if (::linkat(AT_FDCWD, source.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      temporary_ = std::move(name);
      slot_ = slot;
      return 0;
    }
    const int e = errno;
    release(slot);
    if (e != EEXIST)
      return e;
  }
  return EEXIST;
}

int OutputFile::open_in_place(const std::string &path) {
  place_fd_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  return place_fd_ < 0 ? errno : 0;
}

// The complete output copied over the existing file's bytes.
int OutputFile::copy_in() {
  struct stat made {
  }, old{};
  if (::fstat(fd_, &made) != 0 || ::fstat(place_fd_, &old) != 0)
    return errno;
  // What lies past the old end goes first: a disk that fills then leaves the old output whole.
  if (made.st_size > old.st_size) {
    if (const int e = copy_range(fd_, place_fd_, old.st_size, made.st_size)) {
      (void)!::ftruncate(place_fd_, old.st_size);
      return e;
    }
  }
  if (const int e = copy_range(fd_, place_fd_, 0, std::min(made.st_size, old.st_size)))
    return e;
  if (made.st_size < old.st_size && ::ftruncate(place_fd_, made.st_size) != 0)
    return errno;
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

int OutputFile::write_at(unsigned long long offset, const void *data, size_t count) {
  if (fd_ < 0)
    return EBADF;
  if (direct_)
    return ESPIPE;
  return write_all_at(fd_, static_cast<const char *>(data), count, static_cast<off_t>(offset));
}

int OutputFile::commit() {
  if (fd_ < 0)
    return EBADF;
  int e = 0;
  if (direct_) {
    if (::close(fd_) != 0)
      e = errno;
    fd_ = -1;
    return e;
  }
  const CommitGuard guard;
  const bool in_place = place_fd_ >= 0;
  if (!guard.may_go_on())
    e = ECANCELED;
  else if (in_place)
    e = copy_in();
  else if (keep_mode_ && ::fchmod(fd_, mode_) != 0)
    e = errno;
  bool linked = false;
  // A new output gets its name at once: no name of a temporary ever shows.
  if (!in_place && e == 0 && temporary_.empty() && fresh_) {
    const std::string source = "/proc/self/fd/" + std::to_string(fd_);
    linked = ::linkat(AT_FDCWD, source.c_str(), AT_FDCWD, target_.c_str(), AT_SYMLINK_FOLLOW) == 0;
    if (!linked && errno != EEXIST)
      e = errno;
  }
  if (!in_place && !linked && e == 0 && temporary_.empty())
    e = name_temporary();
  // Renamed while still open, and so locked: a later run takes the name for a leftover only
  // once this one is gone.
  if (!in_place && !linked && e == 0 && ::rename(temporary_.c_str(), target_.c_str()) != 0)
    e = errno;
  if (::close(fd_) != 0 && e == 0)
    e = errno;
  fd_ = -1;
  if (in_place) {
    if (::close(place_fd_) != 0 && e == 0)
      e = errno;
    place_fd_ = -1;
  }
  if ((in_place || e != 0) && !temporary_.empty())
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
  if (place_fd_ >= 0)
    ::close(place_fd_);
  place_fd_ = -1;
  if (!temporary_.empty())
    ::unlink(temporary_.c_str());
  release(slot_);
  slot_ = -1;
  temporary_.clear();
}

} // namespace orx
