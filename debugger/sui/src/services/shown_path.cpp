/*
 * Turns file, module and part names into the spelling the file system holds. Each function returns
 * the given name unchanged when the lookup fails or the names do not match.
 */
#include "services/shown_path.hpp"

#include <windows.h>

#include <strings.h>

std::string shownPath(const std::string &name) {
  if (name.empty())
    return name;
  char buffer[MAX_PATH] = {};
  const DWORD length = GetLongPathNameA(name.c_str(), buffer, sizeof buffer);
  if (length == 0 || length >= sizeof buffer)
    return name;
  return std::string(buffer, length);
}

std::string shownModuleName(const std::string &name, const std::string &path) {
  if (name.find_first_of("/\\") != std::string::npos)
    return shownPath(name);
  const std::string other = shownPath(path);
  const size_t slash = other.find_last_of("/\\");
  const std::string file = slash == std::string::npos ? other : other.substr(slash + 1);
  const size_t length = name.size();
  // The path's file must begin with the name, ignoring case, and then end or go on with a dot: ABC
  // takes abc from abc.dll, but abcd.dll leaves ABC.
  if (length == 0 || file.size() < length || strncasecmp(file.c_str(), name.c_str(), length) != 0 ||
      (file.size() > length && file[length] != '.'))
    return name;
  return file.substr(0, length);
}

std::string shownPartName(const std::string &name, const std::string &module,
                          const std::function<std::string()> &path) {
  const size_t colon = name.find_last_of(':');
  const bool numbered = colon != std::string::npos && colon + 1 < name.size() &&
                        name.find_first_not_of("0123456789", colon + 1) == std::string::npos;
  // With module ABC, ABC:12 keeps its :12 behind the shown module name; ABC: and ABC:x come back
  // as given, without path being called.
  if (!numbered || module.empty() || name.compare(0, colon, module) != 0)
    return name;
  return shownModuleName(module, path()) + name.substr(colon);
}
