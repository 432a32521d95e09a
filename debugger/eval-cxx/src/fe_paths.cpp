// Path rules of the driver: normalising, directories, drives, full names,
// precompiled names.
#include "driver/fe_paths.h"

#include "crtsys.h"
#include <windows.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

namespace {

const char *const kPrecompiled = "rudurev.uro";

bool multibyte = false;

struct PathState {
  std::string currentDirectory;
  bool haveDirectory = false;
  std::array<FeDriveRecord, 27> drives{}; // a-z, then UNC
};

PathState &pathState() {
  static PathState s;
  return s;
}

// Length of the character at I: 2 for a lead byte followed by a byte in
// multibyte mode.
size_t charLength(const std::string &s, size_t i) {
  if (multibyte && i + 1 < s.size() && IsDBCSLeadByte(static_cast<BYTE>(s[i])))
    return 2;
  return 1;
}

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// Offset of the last character that is one of SET.
size_t lastOf(const std::string &s, const char *set) {
  size_t found = std::string::npos;
  for (size_t i = 0; i < s.size(); i += charLength(s, i))
    if (std::char_traits<char>::find(set, std::char_traits<char>::length(set), s[i]))
      found = i;
  return found;
}

// Offset of the next `\` at or after I.
size_t nextBackslash(const std::string &s, size_t i) {
  if (!multibyte) // every byte a character: no lead byte to step over
    return s.find('\\', i);
  for (; i < s.size(); i += charLength(s, i))
    if (s[i] == '\\')
      return i;
  return std::string::npos;
}

bool isDirectory(const std::string &path) {
  unsigned attr = 0;
  return _SysGetPathAttr(path.c_str(), &attr) == 0 && (attr & SYS_ATTR_DIRECTORY) != 0;
}

bool hasDrive(const std::string &p) {
  return p.size() >= 2 && p[1] == ':' && std::isalpha(static_cast<unsigned char>(p[0]));
}

bool isUnc(const std::string &p) { return p.size() >= 2 && p[0] == '\\' && p[1] == '\\'; }

} // namespace

void feSetMultibyteMode(bool on) { multibyte = on; }
bool feMultibyteMode() { return multibyte; }

void feNormalizePath(std::string &path) {
  size_t start = path.size() >= 2 && path[1] == ':' ? 2 : 0;
  size_t i = start;
  while (i < path.size()) {
    if (path[i] == '\\') {
      ++i;
      continue;
    }
    if (path.compare(i, 2, ".\\") == 0) {
      path.erase(i, 2);
      continue;
    }
    if (path.compare(i, 3, "..\\") == 0) {
      i += 3;
      continue;
    }
    size_t end = nextBackslash(path, i);
    if (end == std::string::npos)
      break;
    if (path.compare(end, 4, "\\..\\") == 0) {
      path.erase(i, end + 4 - i);
      i = start;
      continue;
    }
    i = end;
  }
}

std::string feSourceDirectory(const std::string &source) {
  size_t sep = lastOf(source, "\\/");
  if (sep == std::string::npos)
    return source.size() >= 2 && source[1] == ':' ? source.substr(0, 2) : std::string(".\\");
  if (sep == 0 || source[sep - 1] == ':')
    return source.substr(0, sep + 1);
  return source.substr(0, sep);
}

std::string feWithDrive(const std::string &path, char drive) {
  bool rooted = !path.empty() && (path[0] == '/' || (path[0] == '\\' && !isUnc(path)));
  return rooted ? std::string(1, drive) + ":" + path : path;
}

std::string fePrecompiledName(const std::string &dir) {
  if (dir.empty())
    return kPrecompiled;
  std::string name = dir;
  if (name.back() == '\\')
    name.pop_back();
  if (!name.empty() && name.back() == ':')
    name += kPrecompiled;
  while (isDirectory(name))
    name += std::string("\\") + kPrecompiled;
  return name;
}

bool feIsDirectoryName(const char *path) {
  if (path == nullptr || *path == '\0')
    return true;
  std::string p = path;
  if (p.size() == 2 && p[1] == ':')
    return true;
  size_t last = 0;
  for (size_t i = 0; i < p.size(); i += charLength(p, i))
    last = i;
  return isSeparator(p[last]) && charLength(p, last) == 1;
}

std::string feIdlName(const std::string &path, bool strip) {
  std::string p = path;
  feReplaceChar(p, '/', '\\');
  p = feReplaceExtension(p, "idl");
  if (strip) {
    size_t sep = mbsLastChar(p, '\\');
    if (sep != std::string::npos)
      p.erase(0, sep + 1);
  }
  return p;
}

std::string feReplaceExtension(const std::string &path, const std::string &ext) {
  size_t dot = mbsLastChar(path, '.');
  return path.substr(0, dot) + "." + ext;
}

std::string feJoinPath(const std::string &dir, const std::string &name) {
  return dir + "\\" + name;
}

bool feHasNoExtension(const std::string &path) {
  size_t sep = lastOf(path, "\\/");
  size_t dot = mbsLastChar(path, '.');
  return dot == std::string::npos || (sep != std::string::npos && dot < sep);
}

std::string feDirectoryPart(const std::string &path) {
  size_t sep = lastOf(path, "\\/");
  if (sep != std::string::npos)
    return path.substr(0, sep);
  return path.empty() ? std::string(":") : path.substr(0, 1) + ":";
}

char feCurrentDrive() {
  unsigned disk = _SysGetCurrentDisk();
  return static_cast<char>('a' + (disk >= 1 && disk <= 26 ? disk - 1 : 2));
}

const std::string &feCurrentDirectory() {
  PathState &s = pathState();
  if (s.haveDirectory)
    return s.currentDirectory;
  std::vector<char> buf(264);
  for (;;) {
    unsigned len = static_cast<unsigned>(buf.size());
    int rc = _SysGetCurrentDir(0, buf.data(), &len);
    if (rc == 0) {
      s.currentDirectory.assign(buf.data(), len);
      break;
    }
    if (rc != 111 || len <= buf.size()) {
      s.currentDirectory.clear(); // no directory to be had: names stay relative
      break;
    }
    buf.resize(len);
  }
  s.haveDirectory = true;
  return s.currentDirectory;
}

void feResetPathState() { pathState() = PathState(); }

std::string feFullPath(const std::string &name) {
  if (isUnc(name) || hasDrive(name))
    return name;
  if (!name.empty() && isSeparator(name[0]))
    return std::string(1, feCurrentDrive()) + ":" + name;
  std::vector<char> buf(feCurrentDirectory().size() + name.size() + 6);
  if (_SysSearchPath(SYS_SEARCH_CUR_DIRECTORY | SYS_SEARCH_PATH_TEXT, ".;", name.c_str(),
                     buf.data(), static_cast<unsigned>(buf.size())) == 0)
    return buf.data();
  return name;
}

long feFileSize(const std::string &path) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE)
    return -1;
  DWORD high = 0;
  DWORD low = GetFileSize(h, &high);
  CloseHandle(h);
  if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR)
    return -1;
  return static_cast<long>((static_cast<uint64_t>(high) << 32) | low);
}

FeDriveRecord &feDriveRecord(const std::string &path) {
  PathState &s = pathState();
  size_t index;
  if (isUnc(path)) {
    index = 26;
  } else {
    char letter = path.size() >= 2 && path[1] == ':' ? path[0] : feCurrentDrive();
    letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    index = letter >= 'a' && letter <= 'z' ? static_cast<size_t>(letter - 'a')
                                           : static_cast<size_t>(feCurrentDrive() - 'a');
  }
  FeDriveRecord &r = s.drives[index];
  if (r.kind == kFeDriveUnused)
    r.kind = kFeDriveExact; // one file tree whose names compare exactly
  return r;
}

bool pathDriveIsKind2(const std::string &path) { return feDriveRecord(path).kind == kFeDriveExact; }

void feLowerCase(std::string &text) {
  for (size_t i = 0; i < text.size(); i += charLength(text, i))
    if (charLength(text, i) == 1)
      text[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
}

size_t mbsLastChar(const std::string &text, char c) {
  const char set[2] = {c, '\0'};
  return lastOf(text, set);
}

size_t feFirstChar(const std::string &text, char c) {
  for (size_t i = 0; i < text.size(); i += charLength(text, i))
    if (text[i] == c && charLength(text, i) == 1)
      return i;
  return std::string::npos;
}

void feReplaceChar(std::string &text, char from, char to) {
  if (!multibyte) { // every byte a character
    std::replace(text.begin(), text.end(), from, to);
    return;
  }
  for (size_t i = 0; i < text.size(); i += charLength(text, i))
    if (text[i] == from && charLength(text, i) == 1)
      text[i] = to;
}

int feSameTextNoCase(const std::string &a, const std::string &b) {
  std::string x = a;
  std::string y = b;
  feLowerCase(x);
  feLowerCase(y);
  return x == y ? 1 : 0;
}

void feReverseBytes(void *buffer, size_t n) {
  auto *p = static_cast<unsigned char *>(buffer);
  std::reverse(p, p + n);
}

FeNameRecord feTovHeader() { return {6, "tov.hh"}; }
