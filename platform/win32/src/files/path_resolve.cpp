// Win32 names onto the Linux file tree: separators, drives, case-blind lookup, well-known folders.
#include "files/path_resolve.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win32 {
namespace {

char lower(char c) {
  // ASCII letters only, whatever the locale: bytes of UTF-8 sequences are compared as they are, so
  // accented letters must match exactly.
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool exists(const std::string &path) {
  struct stat st {};
  // lstat lets a dangling link count as present, so its spelling is kept and no other entry is put
  // in its place.
  return ::lstat(path.c_str(), &st) == 0;
}

// An entry of DIR equal to NAME without regard to case; the first in byte
// order.
bool find_nocase(const std::string &dir, const std::string &name,
                 std::string &found) {
  // A name without letters has no other spelling: no need to read the folder.
  if (!has_other_spelling(name))
    return false;
  const std::vector<std::string> entries = folder_entries(dir);
  const std::string *best = first_equal_nocase(entries, name);
  if (best != nullptr)
    found = *best;
  return best != nullptr;
}

} // namespace

// Covers the same letters as lower(): a name such as "123" can equal only itself, and callers skip
// reading the folder for it.
bool has_other_spelling(std::string_view name) {
  return std::any_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  });
}

// Gives the entries in the order of the system, "." and ".." included. A folder that cannot be
// opened looks the same as an empty one.
std::vector<std::string> folder_entries(const std::string &dir) {
  std::vector<std::string> entries;
  if (DIR *d = ::opendir(dir.empty() ? "." : dir.c_str())) {
    while (dirent *e = ::readdir(d))
      entries.emplace_back(e->d_name);
    ::closedir(d);
  }
  return entries;
}

// The result points into ENTRIES and lives no longer than that vector. Taking the smallest in byte
// order makes the choice independent of the listing order: "README" comes before "Readme".
const std::string *first_equal_nocase(const std::vector<std::string> &entries,
                                      std::string_view name) {
  const std::string *best = nullptr;
  for (const std::string &entry : entries)
    if (equal_nocase(entry, name) && (best == nullptr || entry < *best))
      best = &entry;
  return best;
}

bool is_separator(char c) { return c == '/' || c == '\\'; }

bool has_drive_prefix(std::string_view name) {
  return name.size() >= 2 && name[1] == ':' &&
         ((name[0] >= 'A' && name[0] <= 'Z') ||
          (name[0] >= 'a' && name[0] <= 'z'));
}

std::string to_posix(std::string_view name) {
  if (has_drive_prefix(name)) {
    std::string folder;
    if (mapped_drive_folder(name[0], folder)) {
      name.remove_prefix(2);
      // A mapped drive has no current folder of its own: with D: on "/mnt/cd" both "D:a" and
      // "D:\a" become "/mnt/cd/a".
      if (!name.empty() && !is_separator(name.front()))
        folder += '/';
      folder += name;
      std::replace(folder.begin(), folder.end(), '\\', '/');
      return folder;
    }
    // An unmapped drive loses its letter: "C:\x" becomes "/x", while "C:x" becomes "x", relative
    // to the current folder. A bare "C:" is the current folder itself.
    name.remove_prefix(2);
    if (name.empty())
      return ".";
  }
  std::string out(name);
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

bool equal_nocase(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i]))
      return false;
  return true;
}

int compare_nocase(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    // Compared as unsigned, so that bytes above 0x7F sort after ASCII even where char is signed.
    const auto x = static_cast<unsigned char>(lower(a[i]));
    const auto y = static_cast<unsigned char>(lower(b[i]));
    if (x != y)
      return x < y ? -1 : 1;
  }
  // When one name is a prefix of the other the shorter comes first: "ab" against "ABC" gives -1.
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::string resolve_case(const std::string &posix) {
  // The usual case costs one lstat: a name that exists as written is returned unchanged, and no
  // folder is read.
  if (posix.empty() || exists(posix))
    return posix;
  std::string out;
  size_t pos = 0;
  if (posix[0] == '/') {
    out = "/";
    pos = 1;
  }
  // Cleared at the first component without a match; the rest is then copied as written. With only
  // "/data" on disk, "/Data/New.txt" becomes "/data/New.txt", which suits a file about to be
  // created.
  bool resolving = true;
  while (pos <= posix.size()) {
    size_t next = posix.find('/', pos);
    if (next == std::string::npos)
      next = posix.size();
    std::string component = posix.substr(pos, next - pos);
    const bool last = next >= posix.size();
    if (!component.empty()) {
      const std::string parent = out;
      std::string candidate = out + component;
      if (resolving && component != "." && component != ".." &&
          !exists(candidate)) {
        std::string found;
        // Searches the spelling found so far and not the one given, so each corrected folder leads
        // to the next.
        if (find_nocase(parent.empty() ? std::string(".") : parent, component,
                        found))
          candidate = out + found;
        else
          resolving = false; // the rest does not exist in any case
      }
      out = candidate;
      if (!last)
        out += '/';
    } else if (!last && !out.empty() && out.back() != '/') {
      out += '/';
    }
    pos = next + 1;
  }
  if (posix.back() == '/' && (out.empty() || out.back() != '/'))
    out += '/';
  return out;
}

// On failure the last error is set and PATH is left alone, so callers can return at once. Success
// says nothing about existence.
bool resolve_name(const char *name, std::string &path) {
  if (name == nullptr || *name == '\0') {
    SetLastError(name == nullptr ? ERROR_INVALID_PARAMETER
                                 : ERROR_PATH_NOT_FOUND);
    return false;
  }
  // The limit applies to the name as the caller gave it, before a mapped drive can lengthen it.
  // MAX_PATH includes the terminator, hence >=.
  if (std::string_view(name).size() >= MAX_PATH) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  path = resolve_case(to_posix(name));
  return true;
}

std::string current_directory() {
  std::string buffer(256, '\0');
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size()) != nullptr)
      return std::string(buffer.c_str());
    // Only ERANGE is worth a larger buffer. Other errors, such as a current folder that has been
    // deleted, fall back to the root.
    if (errno != ERANGE || buffer.size() > (1u << 20))
      return "/";
    buffer.resize(buffer.size() * 2);
  }
}

// Resolves "." and ".." in the text without asking the file system, so "/a/link/../b" becomes
// "/a/b" even where link points elsewhere.
std::string make_absolute(const std::string &posix) {
  std::string full = !posix.empty() && posix[0] == '/'
                         ? posix
                         : current_directory() + "/" + posix;
  std::vector<std::string> parts;
  size_t pos = 0;
  while (pos <= full.size()) {
    size_t next = full.find('/', pos);
    if (next == std::string::npos)
      next = full.size();
    std::string component = full.substr(pos, next - pos);
    if (component == "..") {
      // A ".." at the root has nothing to remove and stays at the root.
      if (!parts.empty())
        parts.pop_back();
    } else if (!component.empty() && component != ".") {
      parts.push_back(component);
    }
    pos = next + 1;
  }
  std::string out;
  for (const auto &part : parts)
    out += "/" + part;
  // The root returns before the trailing separator is added, or it would come out as "//".
  if (out.empty())
    return "/";
  // A trailing separator names a folder: keep it.
  if (!posix.empty() && posix.back() == '/')
    out += '/';
  return out;
}

DWORD error_from_errno(int err, const std::string &path) {
  switch (err) {
  case 0:
    return ERROR_SUCCESS;
  case ENOENT: {
    if (path.empty())
      return ERROR_FILE_NOT_FOUND;
    // The search starts before a trailing separator: for "/a/b/" it begins at index 3 and finds
    // the one at 2, so the parent is "/a/" and not the path itself.
    const size_t slash =
        path.find_last_of('/', path.size() > 1 ? path.size() - 2 : 0);
    const std::string parent =
        slash == std::string::npos ? "." : path.substr(0, slash + 1);
    struct stat st {};
    // Win32 tells a missing file from a missing folder where errno does not: the parent decides
    // which it is.
    if (::stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
      return ERROR_FILE_NOT_FOUND;
    return ERROR_PATH_NOT_FOUND;
  }
  case ENOTDIR:
    return ERROR_PATH_NOT_FOUND;
  case EACCES:
  case EPERM:
  case EISDIR:
    return ERROR_ACCESS_DENIED;
  case EEXIST:
    return ERROR_FILE_EXISTS;
  case ENOSPC:
  case EDQUOT:
    return ERROR_DISK_FULL;
  case ENAMETOOLONG:
    return ERROR_FILENAME_EXCED_RANGE;
  case EMFILE:
  case ENFILE:
    return ERROR_TOO_MANY_OPEN_FILES;
  case ENOTEMPTY:
    return ERROR_DIR_NOT_EMPTY;
  case EROFS:
    return ERROR_WRITE_PROTECT;
  case EBADF:
    return ERROR_INVALID_HANDLE;
  case ENOMEM:
    return ERROR_NOT_ENOUGH_MEMORY;
  case EBUSY:
    return ERROR_BUSY;
  case EPIPE:
    return ERROR_BROKEN_PIPE;
  case EINVAL:
    return ERROR_INVALID_PARAMETER;
  default:
    return ERROR_ACCESS_DENIED;
  }
}

// The two results differ by the terminator: the length without it when the text was written, the
// size needed with it when it was not. "/tmp/" gives 5 with a size of 6, but 6 with a size of 5,
// and the buffer is then untouched.
DWORD copy_out(const std::string &text, char *buffer, DWORD size) {
  if (buffer == nullptr || text.size() + 1 > size)
    return static_cast<DWORD>(text.size() + 1);
  text.copy(buffer, text.size());
  buffer[text.size()] = '\0';
  return static_cast<DWORD>(text.size());
}

std::vector<std::string> split_path_list(std::string_view list) {
  std::vector<std::string> out;
  // A list without ';' that starts with '/' is the host's own form
  // ("/usr/bin:/bin"), as PATH comes to every program here.
  const char separator =
      list.find(';') == std::string_view::npos && !list.empty() && list[0] == '/' ? ':' : ';';
  size_t pos = 0;
  while (pos <= list.size()) {
    size_t next = list.find(separator, pos);
    if (next == std::string_view::npos)
      next = list.size();
    // Empty items are dropped: "a;;b" gives two folders, and an empty list gives none.
    if (next > pos)
      out.emplace_back(list.substr(pos, next - pos));
    pos = next + 1;
  }
  return out;
}

std::string program_directory() {
  std::string buffer(4096, '\0');
  const ssize_t n =
      ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n <= 0)
    return current_directory();
  // readlink writes no terminator; its result is the only word on where the name ends.
  buffer.resize(static_cast<size_t>(n));
  const size_t slash = buffer.rfind('/');
  return slash == 0 ? "/" : buffer.substr(0, slash);
}

// The variable comes first, then the home folder, then /tmp. This only forms the name;
// made_config_directory also creates the folder.
std::string config_directory() {
  if (const char *dir = std::getenv("ORX_CONFIG_DIR");
      dir != nullptr && *dir != '\0')
    return dir;
  const char *home = std::getenv("HOME");
  std::string base;
  if (home != nullptr && *home != '\0') {
    base = home;
  } else {
    passwd pw{};
    passwd *result = nullptr;
    std::string buffer(4096, '\0');
    // getpwuid_r returns 0 for an unknown user too and leaves the result null, so both are tested.
    // The home name lies in BUFFER and is copied out before that goes away.
    if (::getpwuid_r(::getuid(), &pw, buffer.data(), buffer.size(), &result) ==
            0 &&
        result)
      base = result->pw_dir;
    else
      base = "/tmp";
  }
  return base + "/.config/orx";
}

std::string made_config_directory() {
  const std::string folder = config_directory();
  std::error_code error;
  // The error_code overload does not throw for a file-system error, and the name is returned
  // whether or not the folder could be made.
  std::filesystem::create_directories(folder, error);
  return folder;
}

} // namespace win32
