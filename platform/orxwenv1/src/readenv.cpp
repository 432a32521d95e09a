// readenv over the process environment.
#include "orxwenv.h"

#include <windows.h>

#include <string>

extern "C" const char *readenv(const char *name, const char *section) {
  (void)section;
  thread_local std::string value;
  if (name == nullptr || *name == '\0')
    return nullptr;
  const DWORD needed = GetEnvironmentVariableA(name, nullptr, 0);
  if (needed == 0)
    return nullptr;
  value.assign(needed, '\0');
  const DWORD length = GetEnvironmentVariableA(name, value.data(), needed);
  if (length >= needed)
    return nullptr;
  value.resize(length);
  return value.c_str();
}
