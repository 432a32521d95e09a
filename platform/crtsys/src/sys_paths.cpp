// _SysGetCurrentDisk/_SysSetCurrentDisk, _SysGetCurrentDir, _SysSearchPath,
// _SysGetPathAttr.
#include "crtsys.h"

#include <windows.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::atomic<unsigned> currentDisk{3}; // "C"

bool copyOut(const std::string &text, char *buffer, unsigned size) {
  if (buffer == nullptr || text.size() + 1 > size)
    return false;
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return true;
}

// The current directory in drive form, or false.
bool currentDirectory(unsigned disk, std::string &out) {
  std::vector<char> buf(256);
  while (getcwd(buf.data(), buf.size()) == nullptr) {
    if (errno != ERANGE)
      return false;
    buf.resize(buf.size() * 2);
  }
  out.assign(1, static_cast<char>('A' + disk - 1));
  out += ':';
  for (const char *p = buf.data(); *p; ++p)
    out += *p == '/' ? '\\' : *p;
  return true;
}

bool exists(const std::string &path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

} // namespace

extern "C" unsigned _SysGetCurrentDisk(void) { return currentDisk.load(); }

extern "C" int _SysSetCurrentDisk(unsigned disk) {
  if (disk < 1 || disk > 26)
    return 15;
  currentDisk.store(disk);
  return 0;
}

extern "C" int _SysGetCurrentDir(unsigned disk, char *buffer, unsigned *length) {
  if (length == nullptr)
    return 87;
  if (disk > 26)
    return 15;
  std::string dir;
  if (!currentDirectory(disk == 0 ? currentDisk.load() : disk, dir))
    return 13;
  if (!copyOut(dir, buffer, *length)) {
    *length = static_cast<unsigned>(dir.size() + 1);
    return 111;
  }
  *length = static_cast<unsigned>(dir.size());
  return 0;
}

extern "C" int _SysSearchPath(unsigned mode, const char *list, const char *name, char *buffer,
                              unsigned size) {
  if (list == nullptr || name == nullptr || buffer == nullptr)
    return 87;
  std::string n = name;
  bool rooted = !n.empty() && (n[0] == '\\' || n[0] == '/' || (n.size() > 1 && n[1] == ':'));
  std::vector<std::string> dirs;
  if (!rooted) {
    std::string entries;
    if (mode & SYS_SEARCH_PATH_TEXT) {
      entries = list;
    } else if (const char *env = std::getenv(list)) {
      entries = env;
    }
    if (mode & SYS_SEARCH_CUR_DIRECTORY)
      dirs.emplace_back(".");
    size_t p = 0;
    while (p <= entries.size()) {
      size_t q = entries.find(';', p);
      if (q == std::string::npos)
        q = entries.size();
      if (q > p)
        dirs.push_back(entries.substr(p, q - p));
      p = q + 1;
    }
  }
  std::string found;
  if (rooted) {
    if (exists(n))
      found = n;
  } else {
    for (const std::string &d : dirs) {
      std::string dir = d;
      if (dir == "." && !currentDirectory(currentDisk.load(), dir))
        continue;
      std::string candidate = dir + "\\" + n;
      if (exists(candidate)) {
        found = candidate;
        break;
      }
    }
  }
  if (found.empty())
    return 2;
  return copyOut(found, buffer, size) ? 0 : 111;
}

extern "C" int _SysGetPathAttr(const char *path, unsigned *attributes) {
  if (path == nullptr || attributes == nullptr)
    return 87;
  DWORD a = GetFileAttributesA(path);
  if (a == INVALID_FILE_ATTRIBUTES)
    return GetLastError() == ERROR_PATH_NOT_FOUND ? 3 : 2;
  unsigned out = 0;
  if (a & FILE_ATTRIBUTE_DIRECTORY)
    out |= SYS_ATTR_DIRECTORY;
  if (a & FILE_ATTRIBUTE_READONLY)
    out |= SYS_ATTR_READONLY;
  *attributes = out;
  return 0;
}
