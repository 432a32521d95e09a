#include "services/shown_path.hpp"

#include <windows.h>

std::string shownPath(const std::string &name) {
  if (name.empty())
    return name;
  char buffer[MAX_PATH] = {};
  const DWORD length = GetLongPathNameA(name.c_str(), buffer, sizeof buffer);
  if (length == 0 || length >= sizeof buffer)
    return name;
  return std::string(buffer, length);
}
