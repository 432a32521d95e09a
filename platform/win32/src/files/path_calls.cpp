// Path calls: full names, searches, current, temporary and system folders.
#include "files/path_resolve.h"

#include "win32/file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win32 {

namespace {

bool ends_with_nocase(const std::string &text, std::string_view suffix) {
  // The strict comparison leaves out a name that is nothing but the suffix, so the stems cut in
  // name_variants are not empty.
  return text.size() > suffix.size() &&
         equal_nocase(
             std::string_view(text).substr(text.size() - suffix.size()),
             suffix);
}

// Follows links, unlike the lstat test behind resolve_case: a dangling link is not a hit for a
// search.
bool exists(const std::string &path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// Points *FILE_PART at the last component written to BUFFER (or NULL).
void set_file_part(char *buffer, DWORD length, LPSTR *file_part) {
  if (file_part == nullptr)
    return;
  // The zero test comes first because it guards the index length - 1. A path ending in a separator
  // names a folder and has no file part.
  if (length == 0 || buffer[length - 1] == '/') {
    *file_part = nullptr;
    return;
  }
  char *slash = std::strrchr(buffer, '/');
  *file_part = slash ? slash + 1 : buffer;
}

} // namespace

// The order is the order of preference: "Foo.DLL" gives "Foo.DLL", "Foo.so", "Foo.msg". The name
// as given stays first, and the case of its stem is kept.
std::vector<std::string> name_variants(const std::string &name) {
  std::vector<std::string> out{name};
  if (ends_with_nocase(name, ".dll")) {
    const std::string stem = name.substr(0, name.size() - 4);
    out.push_back(stem + ".so");
    out.push_back(stem + ".msg");
  } else if (ends_with_nocase(name, ".exe")) {
    out.push_back(name.substr(0, name.size() - 4));
  }
  return out;
}

// Each variant is tried in its exact spelling and then in any other case before the next variant
// gets its turn. FOUND is written only when the result is true.
bool find_in_folder(const std::string &folder, const std::string &name,
                    std::string &found) {
  const std::string prefix =
      folder.empty() || folder.back() == '/' ? folder : folder + "/";
  const std::vector<std::string> variants = name_variants(name);
  // The folder is resolved and read once for all the variants: a search
  // along PATH for a library that is nowhere reads each folder once.
  const std::string dir = resolve_case(prefix);
  // Stays unset until a variant needs the listing, so a folder with an exact match is not read,
  // and an empty folder is not read twice.
  std::optional<std::vector<std::string>> entries;
  for (const auto &variant : variants) {
    const std::string exact = dir + variant;
    if (variant.find('/') != std::string::npos) {
      // A variant with folders of its own is resolved as a whole.
      const std::string candidate = resolve_case(prefix + variant);
      if (exists(candidate)) {
        found = candidate;
        return true;
      }
      continue;
    }
    if (exists(exact)) {
      found = exact;
      return true;
    }
    if (!has_other_spelling(variant))
      continue;
    if (!entries)
      entries = folder_entries(dir);
    const std::string *best = first_equal_nocase(*entries, variant);
    // A listed entry may be a link to nothing, so the match still has to pass the stat.
    if (best != nullptr && exists(dir + *best)) {
      found = dir + *best;
      return true;
    }
  }
  return false;
}

} // namespace win32

using namespace win32;

extern "C" DWORD GetFullPathNameA(LPCSTR name, DWORD size, LPSTR buffer,
                                  LPSTR *file_part) {
  if (name == nullptr || *name == '\0') {
    SetLastError(ERROR_INVALID_NAME);
    return 0;
  }
  // Works on the text alone, so the name need not exist and keeps the case it was given.
  const std::string full = make_absolute(to_posix(name));
  const DWORD n = copy_out(full, buffer, size);
  // copy_out returns less than SIZE when it wrote the text; for a buffer too small it returns
  // more. For "/tmp/a" a size of 7 gives 6, a size of 6 gives 7. A NULL buffer can also give a
  // small number, hence the second test.
  if (n < size && buffer != nullptr)
    set_file_part(buffer, n, file_part);
  return n;
}

extern "C" DWORD GetLongPathNameA(LPCSTR name, LPSTR buffer, DWORD size) {
  std::string path;
  if (!resolve_name(name, path))
    return 0;
  struct stat found {};
  // resolve_case hands back a missing name without complaint, so existence is checked here.
  if (stat(path.c_str(), &found) != 0) {
    SetLastError(error_from_errno(errno, path));
    return 0;
  }
  return copy_out(path, buffer, size);
}

extern "C" DWORD SearchPathA(LPCSTR path, LPCSTR name, LPCSTR extension,
                             DWORD size, LPSTR buffer, LPSTR *file_part) {
  if (name == nullptr || *name == '\0') {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (std::string_view(name).size() >= MAX_PATH) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return 0;
  }
  std::string wanted = to_posix(name);
  const size_t slash = wanted.rfind('/');
  const std::string base =
      slash == std::string::npos ? wanted : wanted.substr(slash + 1);
  // Only the last component decides whether there is an extension already: "v1.2/tool" still gets
  // one, "tool.cfg" does not.
  if (extension != nullptr && *extension != '\0' &&
      base.find('.') == std::string::npos)
    wanted += extension;
  std::string found;
  bool hit = false;
  // An absolute name ignores the search path. A name on an unmapped drive, such as "C:\x\y", comes
  // here too, as "/x/y".
  if (!wanted.empty() && wanted[0] == '/') {
    const size_t cut = wanted.rfind('/');
    hit = find_in_folder(wanted.substr(0, cut + 1), wanted.substr(cut + 1),
                         found);
  } else {
    std::vector<std::string> folders;
    if (path != nullptr) {
      folders = split_path_list(path);
    } else {
      folders.push_back(program_directory());
      folders.push_back(".");
      if (const char *env = std::getenv("PATH"))
        for (const auto &folder : split_path_list(env))
          folders.push_back(folder);
    }
    for (const auto &folder : folders) {
      const std::string dir = resolve_case(to_posix(folder));
      const std::string candidate =
          dir.empty() || dir.back() == '/' ? dir + wanted : dir + "/" + wanted;
      // WANTED may carry folders of its own, so the joined name is cut again at its last separator
      // and find_in_folder gets a single component. Without any separator cut + 1 wraps to 0,
      // which leaves an empty folder and the whole name.
      const size_t cut = candidate.rfind('/');
      if (find_in_folder(candidate.substr(0, cut + 1),
                         candidate.substr(cut + 1), found)) {
        hit = true;
        break;
      }
    }
  }
  if (!hit) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
  }
  // A hit in "." or another relative folder is still a relative name at this point.
  const std::string full = make_absolute(found);
  const DWORD n = copy_out(full, buffer, size);
  if (n < size && buffer != nullptr)
    set_file_part(buffer, n, file_part);
  return n;
}

extern "C" BOOL SetCurrentDirectoryA(LPCSTR name) {
  std::string path;
  if (!resolve_name(name, path))
    return FALSE;
  if (::chdir(path.c_str()) != 0) {
    SetLastError(error_from_errno(errno, path));
    return FALSE;
  }
  return TRUE;
}

extern "C" DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer) {
  return copy_out(current_directory(), buffer, size);
}

extern "C" DWORD GetTempPathA(DWORD size, LPSTR buffer) {
  std::string dir = "/tmp";
  // The first variable that is set and not empty wins. Its folder is neither created nor checked
  // for existence.
  for (const char *var : {"TMP", "TEMP", "TMPDIR"}) {
    const char *value = std::getenv(var);
    if (value != nullptr && *value != '\0') {
      dir = make_absolute(to_posix(value));
      break;
    }
  }
  if (dir.back() != '/')
    dir += '/';
  return copy_out(dir, buffer, size);
}

extern "C" UINT GetTempFileNameA(LPCSTR path, LPCSTR prefix, UINT unique,
                                 LPSTR buffer) {
  if (path == nullptr || buffer == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string dir = resolve_case(to_posix(path));
  if (dir.empty())
    dir = ".";
  if (dir.back() != '/')
    dir += '/';
  const std::string start =
      prefix ? std::string(prefix).substr(0, 3) : std::string();
  auto name_for = [&](unsigned number) {
    // The mask leaves at most four hex digits, so eight bytes hold them with the terminator.
    char digits[8];
    std::snprintf(digits, sizeof digits, "%X", number & 0xFFFFu);
    return dir + start + digits + ".TMP";
  };
  // A number chosen by the caller only forms the name: no file is created and no existing one is
  // looked for.
  if (unique != 0) {
    const std::string name = name_for(unique);
    if (name.size() >= MAX_PATH) {
      SetLastError(ERROR_BUFFER_OVERFLOW);
      return 0;
    }
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    return unique & 0xFFFFu;
  }
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_DIRECTORY);
    return 0;
  }
  unsigned number =
      static_cast<unsigned>(::getpid() ^ ::time(nullptr)) & 0xFFFFu;
  // The number wraps within 16 bits, so 0x10000 tries visit each value once. Zero is passed over
  // because a return of 0 means failure.
  for (unsigned tries = 0; tries < 0x10000;
       ++tries, number = (number + 1) & 0xFFFFu) {
    if (number == 0)
      continue;
    const std::string name = name_for(number);
    if (name.size() >= MAX_PATH) {
      SetLastError(ERROR_BUFFER_OVERFLOW);
      return 0;
    }
    // O_EXCL makes the creation itself the test for a free name, so two processes cannot get the
    // same one. The empty file stays behind to hold the name.
    const int fd =
        ::open(name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      std::memcpy(buffer, name.c_str(), name.size() + 1);
      return number;
    }
    // Only a taken name is worth another number; any other error would meet the next name as well.
    if (errno != EEXIST) {
      SetLastError(error_from_errno(errno, name));
      return 0;
    }
  }
  SetLastError(ERROR_FILE_EXISTS);
  return 0;
}

extern "C" UINT GetWindowsDirectoryA(LPSTR buffer, UINT size) {
  return copy_out(made_config_directory(), buffer, size);
}
