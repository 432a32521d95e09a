// _stat, _mkdir and _access over the platform's files, so names take either
// separator, a drive and the case rule of the rest of the platform.
#include "crtsys.h"

#include <windows.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

// 100-nanosecond steps between 1601-01-01 and 1970-01-01.
constexpr uint64_t kUnixEpochInFileTime = 116444736000000000ull;

timespec timeOf(const FILETIME &ft) {
  const uint64_t t = (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  timespec ts{};
  if (t < kUnixEpochInFileTime)
    return ts;
  const uint64_t since = t - kUnixEpochInFileTime;
  ts.tv_sec = static_cast<time_t>(since / 10000000ull);
  ts.tv_nsec = static_cast<long>((since % 10000000ull) * 100);
  return ts;
}

std::string baseName(const char *path) {
  const char *base = path;
  for (const char *p = path; *p; ++p)
    if (*p == '\\' || *p == '/' || (*p == ':' && p == path + 1))
      base = p + 1;
  return base;
}

// The directory entry of PATH: the entry spelt exactly as the name when there
// is one, else the first that matches without regard to case.
bool findEntry(const char *path, WIN32_FIND_DATAA &found) {
  HANDLE find = FindFirstFileA(path, &found);
  if (find == INVALID_HANDLE_VALUE)
    return false;
  const std::string wanted = baseName(path);
  WIN32_FIND_DATAA entry = found;
  bool any = false;
  do {
    if (std::strcmp(entry.cFileName, ".") == 0 || std::strcmp(entry.cFileName, "..") == 0)
      continue;
    if (!any) {
      found = entry;
      any = true;
    }
    if (wanted == entry.cFileName) {
      found = entry;
      break;
    }
  } while (FindNextFileA(find, &entry));
  FindClose(find);
  return any;
}

} // namespace

extern "C" int _stat(const char *path, struct _stat *buffer) {
  if (path == nullptr || buffer == nullptr) {
    errno = EINVAL;
    return -1;
  }
  WIN32_FIND_DATAA entry{};
  if (std::strpbrk(path, "*?") != nullptr || !findEntry(path, entry)) {
    errno = ENOENT;
    return -1;
  }
  struct stat &st = *buffer;
  st = {};
  const bool directory = entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
  const bool readOnly = entry.dwFileAttributes & FILE_ATTRIBUTE_READONLY;
  st.st_mode = (directory ? S_IFDIR | 0555 : S_IFREG | 0444) | (readOnly ? 0 : 0200);
  st.st_nlink = 1;
  st.st_size =
      static_cast<off_t>((static_cast<uint64_t>(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow);
  st.st_mtim = timeOf(entry.ftLastWriteTime);
  st.st_atim = timeOf(entry.ftLastAccessTime);
  st.st_ctim = timeOf(entry.ftCreationTime);
  return 0;
}

extern "C" int _mkdir(const char *path) {
  if (path == nullptr) {
    errno = EINVAL;
    return -1;
  }
  if (CreateDirectoryA(path, nullptr))
    return 0;
  switch (GetLastError()) {
  case ERROR_ALREADY_EXISTS:
    errno = EEXIST;
    break;
  case ERROR_ACCESS_DENIED:
    errno = EACCES;
    break;
  default:
    errno = ENOENT;
    break;
  }
  return -1;
}

extern "C" int _access(const char *path, int mode) {
  if (path == nullptr) {
    errno = EINVAL;
    return -1;
  }
  const DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    errno = ENOENT;
    return -1;
  }
  if ((mode & SYS_ACCESS_WRITE) && (attributes & FILE_ATTRIBUTE_READONLY)) {
    errno = EACCES;
    return -1;
  }
  if ((mode & SYS_ACCESS_READ) && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    // Readable when it opens for reading.
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      errno = EACCES;
      return -1;
    }
    CloseHandle(file);
  }
  return 0;
}
