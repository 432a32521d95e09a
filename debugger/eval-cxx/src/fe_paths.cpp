// Include-search path rules: normalising, source directories, precompiled-header names.
#include "fe_paths.h"

#include <sys/stat.h>

namespace {

const char *const kPrecompiled = "rudurev.uro";

bool isDirectory(const std::string &path) {
  std::string p = path;
  if (p.size() >= 2 && p[1] == ':')
    p.erase(0, 2); // the one drive of this system
  for (char &c : p)
    if (c == '\\')
      c = '/';
  if (p.empty())
    p = ".";
  struct stat sb {};
  return stat(p.c_str(), &sb) == 0 && S_ISDIR(sb.st_mode);
}

} // namespace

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
    size_t end = path.find('\\', i);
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
  size_t sep = source.find_last_of("\\/");
  if (sep == std::string::npos)
    return source.size() >= 2 && source[1] == ':' ? source.substr(0, 2) : std::string(".\\");
  if (sep == 0 || source[sep - 1] == ':')
    return source.substr(0, sep + 1);
  return source.substr(0, sep);
}

std::string feWithDrive(const std::string &path, char drive) {
  bool rooted = !path.empty() &&
                (path[0] == '/' || (path[0] == '\\' && (path.size() < 2 || path[1] != '\\')));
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
