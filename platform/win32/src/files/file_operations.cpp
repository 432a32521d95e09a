// Calls on files and folders by name.
#include "file_attributes.h"
#include "files/file_object.h"
#include "files/path_resolve.h"

#include "win32/file.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win32 {

// Works on files and folders by name: each call resolves its names to Linux paths, runs the
// matching system call and maps errno to a Win32 error. CopyFileA and the cross-file-system case
// of MoveFileA share copy_file, which opens both ends with open_file and so respects the sharing
// modes of other handles. The attributes are derived from the file status and the name, for
// GetFileAttributesA as well as for the folder listing.
DWORD attributes_of(const struct stat &st, std::string_view name) {
  DWORD attributes =
      S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
  // Only the owner's write bit counts, not whether this process may write.
  if (!(st.st_mode & S_IWUSR))
    attributes |= FILE_ATTRIBUTE_READONLY;
  // The size test spares "." and the comparison spares "..", so neither is hidden.
  if (name.size() > 1 && name[0] == '.' && name != "..")
    attributes |= FILE_ATTRIBUTE_HIDDEN;
  return attributes;
}

namespace {

// "/home/a//" gives "a". The root gives an empty string, which attributes_of does not take for a
// hidden name.
std::string last_component(const std::string &path) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/')
    trimmed.pop_back();
  const size_t slash = trimmed.rfind('/');
  return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

bool copy_contents(int from, int to) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(from, buffer, sizeof buffer);
    if (n == 0)
      return true;
    if (n < 0) {
      if (errno == EINTR)
        continue;
      SetLastError(error_from_errno(errno));
      return false;
    }
    ssize_t done = 0;
    // A short write continues behind the bytes already taken.
    while (done < n) {
      const ssize_t w =
          ::write(to, buffer + done, static_cast<size_t>(n - done));
      if (w < 0) {
        if (errno == EINTR)
          continue;
        SetLastError(error_from_errno(errno));
        return false;
      }
      done += w;
    }
  }
}

// Copies a file through the sharing protocol; the copy keeps mode and times.
bool copy_file(const std::string &from, const std::string &to,
               bool fail_if_exists) {
  const int in =
      open_file(from, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, 0, nullptr);
  if (in < 0)
    return false;
  // Taken before the contents are read, because reading can change the access time that is to be
  // copied.
  struct stat st {};
  ::fstat(in, &st);
  // Share mode 0 keeps others from opening the target through this protocol while it is
  // incomplete.
  const int out =
      open_file(to, GENERIC_WRITE, 0,
                fail_if_exists ? CREATE_NEW : CREATE_ALWAYS, 0, nullptr);
  if (out < 0) {
    ::close(in);
    return false;
  }
  bool ok = copy_contents(in, out);
  if (ok) {
    ::fchmod(out, st.st_mode & 07777);
    // Set after the last write, which would otherwise replace the modification time. The order is
    // access time, then modification time.
    const timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(out, times);
  }
  ::close(in);
  // close can report a delayed write error, which makes the copy a failure. An earlier error keeps
  // its own code.
  if (::close(out) != 0 && ok) {
    SetLastError(error_from_errno(errno));
    ok = false;
  }
  // A partial target is removed, even one that existed before, as its old contents are already
  // gone.
  if (!ok)
    ::unlink(to.c_str());
  return ok;
}

} // namespace
} // namespace win32

using namespace win32;

extern "C" BOOL DeleteFileA(LPCSTR name) {
  std::string path;
  if (!resolve_name(name, path))
    return FALSE;
  struct stat st {};
  // lstat does not follow links, so a link to a folder is deleted as a file.
  if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (::unlink(path.c_str()) != 0) {
    SetLastError(error_from_errno(errno, path));
    return FALSE;
  }
  return TRUE;
}

extern "C" BOOL MoveFileA(LPCSTR existing, LPCSTR new_name) {
  std::string from, to;
  if (!resolve_name(existing, from) || !resolve_name(new_name, to))
    return FALSE;
  struct stat st {};
  // Reports a missing source with its own path; the status also decides below whether a copy is
  // possible.
  if (::lstat(from.c_str(), &st) != 0) {
    SetLastError(error_from_errno(errno, from));
    return FALSE;
  }
  // RENAME_NOREPLACE joins the test for an existing target and the rename in one step, so a target
  // created in between is not overwritten.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(),
                  RENAME_NOREPLACE) == 0)
    return TRUE;
  const int err = errno;
  if (err == EEXIST) {
    SetLastError(ERROR_ALREADY_EXISTS);
    return FALSE;
  }
  // A file moves to another file system by copy and delete; a folder does not.
  if (err == EXDEV && S_ISREG(st.st_mode)) {
    // The copy too refuses an existing target, and the source is deleted only after the copy
    // succeeded.
    if (!copy_file(from, to, true))
      return FALSE;
    ::unlink(from.c_str());
    return TRUE;
  }
  if (err == EXDEV) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  SetLastError(error_from_errno(err, to));
  return FALSE;
}

extern "C" BOOL MoveFileExA(LPCSTR existing, LPCSTR new_name, DWORD flags) {
  if ((flags & MOVEFILE_REPLACE_EXISTING) == 0)
    return MoveFileA(existing, new_name);
  std::string from, to;
  if (!resolve_name(existing, from) || !resolve_name(new_name, to))
    return FALSE;
  if (::rename(from.c_str(), to.c_str()) == 0)
    return TRUE;
  // rename does not say which path failed: if the source is still there, the error is put down to
  // the target.
  SetLastError(error_from_errno(errno, ::access(from.c_str(), F_OK) == 0 ? to : from));
  return FALSE;
}

extern "C" BOOL CopyFileA(LPCSTR existing, LPCSTR new_name,
                          BOOL fail_if_exists) {
  std::string from, to;
  if (!resolve_name(existing, from) || !resolve_name(new_name, to))
    return FALSE;
  struct stat a {
  }, b{};
  // Comparing device and inode catches the same file under another spelling, a hard link or a
  // symbolic link, before the target is opened and possibly truncated.
  if (::stat(from.c_str(), &a) == 0 && ::stat(to.c_str(), &b) == 0 &&
      a.st_dev == b.st_dev && a.st_ino == b.st_ino) {
    SetLastError(fail_if_exists ? ERROR_FILE_EXISTS : ERROR_SHARING_VIOLATION);
    return FALSE;
  }
  if (::stat(from.c_str(), &a) == 0 && S_ISDIR(a.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return copy_file(from, to, fail_if_exists != FALSE) ? TRUE : FALSE;
}

extern "C" BOOL CreateDirectoryA(LPCSTR name, LPSECURITY_ATTRIBUTES) {
  std::string path;
  if (!resolve_name(name, path))
    return FALSE;
  if (::mkdir(path.c_str(), 0777) != 0) {
    const int err = errno;
    // For mkdir, ENOENT means that a parent folder is missing, hence the path error instead of the
    // file error.
    SetLastError(err == EEXIST ? ERROR_ALREADY_EXISTS
                               : (err == ENOENT ? ERROR_PATH_NOT_FOUND
                                                : error_from_errno(err)));
    return FALSE;
  }
  return TRUE;
}

extern "C" BOOL RemoveDirectoryA(LPCSTR name) {
  std::string path;
  if (!resolve_name(name, path))
    return FALSE;
  if (::rmdir(path.c_str()) != 0) {
    const int err = errno;
    SetLastError(err == ENOTDIR ? ERROR_DIRECTORY
                                : error_from_errno(err, path));
    return FALSE;
  }
  return TRUE;
}

extern "C" DWORD GetFileAttributesA(LPCSTR name) {
  std::string path;
  if (!resolve_name(name, path))
    return INVALID_FILE_ATTRIBUTES;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    SetLastError(error_from_errno(errno, path));
    return INVALID_FILE_ATTRIBUTES;
  }
  // stat followed a link, so the type and write bit are the target's, while hidden depends on the
  // name that was asked for.
  return attributes_of(st, last_component(path));
}
