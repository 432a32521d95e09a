#include "workfolder.hpp"

#include "leftovers.hpp"
#include "pending.hpp"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orx {

std::string temporary_folder() {
  const char *dir = std::getenv("TMPDIR");
  return dir != nullptr && *dir != '\0' ? dir : "/tmp";
}

int WorkFolder::make(const std::string &prefix) {
  remove();
  const std::string folder = temporary_folder();
  remove_leftovers(
      folder, S_IFDIR,
      [&prefix](const char *name) { return numbered_name_owner(name, prefix.c_str()); },
      [](int at, const char *name, int) { remove_tree(at, name); });
  std::string path;
  for (int attempt = 0;; ++attempt) {
    path = folder + "/" + prefix + std::to_string(::getpid()) + "_" + random_suffix();
    // Named for the signal handler before it exists: a signal right after it is made still
    // removes it.
    slot_ = claim_pending_folder(path);
    if (::mkdir(path.c_str(), 0700) == 0)
      break;
    const int e = errno;
    release_pending(slot_);
    slot_ = -1;
    if (e != EEXIST || attempt == 100)
      return e;
  }
  fd_ = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ >= 0)
    ::flock(fd_, LOCK_EX | LOCK_NB);
  path_ = std::move(path);
  return 0;
}

void WorkFolder::keep() {
  if (fd_ >= 0)
    ::close(fd_);
  fd_ = -1;
  release_pending(slot_);
  slot_ = -1;
  path_.clear();
}

void WorkFolder::remove() {
  if (path_.empty())
    return;
  remove_tree(AT_FDCWD, path_.c_str());
  keep(); // nothing is left to keep: this lets go of the lock and the record
}

} // namespace orx
