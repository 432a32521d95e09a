// FindFirstFileA/FindNextFileA over a snapshot of the folder.
#include "codepages_time/time_convert.h"
#include "file_attributes.h"
#include "files/path_resolve.h"
#include "processes/handle_table.h"

#include "win32/file.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace win32 {
namespace {

// Lists a folder by taking one snapshot of it. FindFirstFileA splits the resolved path into a
// folder and a pattern, collects the matching names, sorts them and turns each into a finished
// record inside a FindObject held by the handle table. FindNextFileA then only copies records out
// by index, so files added or removed after the first call do not change the listing. FindClose
// drops the handle.
class FindObject : public KernelObject {
public:
  ObjectKind kind() const override { return ObjectKind::Find; }
  std::vector<WIN32_FIND_DATAA> entries;
  // Index of the record FindNextFileA hands out next; equal to entries.size() at the end.
  size_t next = 0;
};

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Matches greedily and backtracks only to the latest '*'. For "a*c" against "abcc", the star first
// takes nothing, then "b", then "bc" once the first "c" turns out not to end the name.
bool wildcard_match(std::string_view pattern, std::string_view name) {
  size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || lower(pattern[p]) == lower(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string_view::npos) {
      // The star swallows one more character and matching restarts right behind it.
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  // Stars left over match nothing, so "ab*" takes "ab".
  while (p < pattern.size() && pattern[p] == '*')
    ++p;
  return p == pattern.size();
}

bool matches(std::string_view pattern, std::string_view name) {
  // Plain matching would demand a dot and miss names such as "README".
  if (pattern == "*.*")
    return true;
  return wildcard_match(pattern, name);
}

} // namespace

// NAME against a FindFirstFileA pattern ('*', '?', any case; "*.*" takes all).
bool matches_wildcard(std::string_view pattern, std::string_view name) {
  return matches(pattern, name);
}

namespace {

FILETIME filetime_of(const timespec &ts) {
  return make_filetime(
      unix_ms_to_filetime(static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000));
}

bool fill(const std::string &dir, const std::string &name, WIN32_FIND_DATAA &data) {
  struct stat st {};
  // A dangling link or a file deleted since readdir fails here and is left out. The length limit
  // leaves room in cFileName for the terminating zero.
  if (::stat((dir + "/" + name).c_str(), &st) != 0 || name.size() >= MAX_PATH)
    return false;
  data = WIN32_FIND_DATAA{};
  data.dwFileAttributes = attributes_of(st, name);
  // st_ctim is the last status change, which stands in for a creation time.
  data.ftCreationTime = filetime_of(st.st_ctim);
  data.ftLastAccessTime = filetime_of(st.st_atim);
  data.ftLastWriteTime = filetime_of(st.st_mtim);
  const auto size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
  data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
  data.nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
  std::memcpy(data.cFileName, name.c_str(), name.size() + 1);
  return true;
}

} // namespace
} // namespace win32

using namespace win32;

extern "C" HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data) {
  std::string path;
  if (!resolve_name(pattern, path))
    return INVALID_HANDLE_VALUE;
  const size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
  if (slash == 0)
    dir = "/";
  const std::string wanted = slash == std::string::npos ? path : path.substr(slash + 1);
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  if (wanted.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  std::vector<std::string> names;
  if (DIR *d = ::opendir(dir.c_str())) {
    while (dirent *e = ::readdir(d)) {
      std::string_view name(e->d_name);
      // The dot entries are skipped because they are added separately, ahead of the sorted names.
      if (name != "." && name != ".." && matches(wanted, name))
        names.emplace_back(name);
    }
    ::closedir(d);
  } else {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  // readdir promises no order. Names that differ only in case fall back to byte order, which keeps
  // the result the same from call to call.
  std::sort(names.begin(), names.end(), [](const std::string &a, const std::string &b) {
    const int c = compare_nocase(a, b);
    return c != 0 ? c < 0 : a < b;
  });
  auto find = std::make_shared<FindObject>();
  for (const char *dot : {".", ".."})
    if (matches(wanted, dot)) {
      WIN32_FIND_DATAA entry;
      if (fill(dir, dot, entry))
        find->entries.push_back(entry);
    }
  for (const auto &name : names) {
    WIN32_FIND_DATAA entry;
    if (fill(dir, name, entry))
      find->entries.push_back(entry);
  }
  // Can be empty even though names matched, when fill rejected each of them.
  if (find->entries.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  *data = find->entries[0];
  // Record 0 has already gone to the caller.
  find->next = 1;
  HANDLE handle = insert_handle(find);
  if (handle == nullptr)
    return INVALID_HANDLE_VALUE;
  SetLastError(ERROR_SUCCESS);
  return handle;
}

extern "C" BOOL FindNextFileA(HANDLE handle, LPWIN32_FIND_DATAA data) {
  auto find = lookup_handle_as<FindObject>(handle);
  if (!find)
    return FALSE;
  if (find->next >= find->entries.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  *data = find->entries[find->next++];
  return TRUE;
}

extern "C" BOOL FindClose(HANDLE handle) {
  // The typed lookup comes first so that a handle to another kind of object is not removed here.
  if (!lookup_handle_as<FindObject>(handle))
    return FALSE;
  return remove_handle(handle) ? TRUE : FALSE;
}
