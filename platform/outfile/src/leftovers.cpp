/*
 * Clears away files and folders whose names carry the number of a process that has ended. One
 * function reads that number from a name, another lists a folder and pairs each entry with its
 * owner, and a third calls the given remover only once owner, type, user, lock and identity have
 * all been checked.
 */
#include "leftovers.hpp"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orx {

namespace {

bool process_exists(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

} // namespace

pid_t numbered_name_owner(const char *name, const char *prefix) {
  const size_t length = std::strlen(prefix);
  if (std::strncmp(name, prefix, length) != 0)
    return 0;
  const char *p = name + length;
  long pid = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    pid = pid * 10 + (*p - '0');
    // Tested at each digit, so a long run of digits ends as 0 instead of growing past what pid_t
    // holds.
    if (pid > 0x3FFFFFFF)
      return 0;
  }
  if (p == name + length || *p != '_')
    return 0;
  // A short name fails at its '\0' before anything behind it is read: "_ab" stops at k = 3.
  for (int k = 1; k <= 6; ++k) {
    const char c = p[k];
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
      return 0;
  }
  return p[7] == '\0' ? static_cast<pid_t>(pid) : 0;
}

bool remove_leftover(int folder_fd, const char *name, pid_t owner, mode_t kind,
                     const Leftover_Remover &remove) {
  // Zero is turned away before the kill, which would take it for the caller's own process group.
  if (owner <= 0 || owner == ::getpid() || process_exists(owner))
    return false;
  const int fd = ::openat(folder_fd, name,
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC |
                              (kind == S_IFDIR ? O_DIRECTORY : 0));
  if (fd < 0)
    return false;
  // Only this user's entry that no process holds, and still the one looked at.
  struct stat held {};
  struct stat named {};
  const bool taken = ::fstat(fd, &held) == 0 && (held.st_mode & S_IFMT) == kind &&
                     held.st_uid == ::geteuid() && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                     ::fstatat(folder_fd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                     named.st_dev == held.st_dev && named.st_ino == held.st_ino;
  // The lock is held while the remover runs, since fd is closed only afterwards.
  if (taken)
    remove(folder_fd, name, fd);
  ::close(fd);
  return taken;
}

void remove_leftovers(const std::string &folder, mode_t kind, const Leftover_Owner &owner,
                      const Leftover_Remover &remove) {
  DIR *listing = ::opendir(folder.empty() ? "." : folder.c_str());
  if (listing == nullptr)
    return;
  const int at = ::dirfd(listing);
  while (const dirent *entry = ::readdir(listing))
    remove_leftover(at, entry->d_name, owner(entry->d_name), kind, remove);
  ::closedir(listing);
}

} // namespace orx
