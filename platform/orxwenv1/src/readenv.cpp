// readenv and writeStringValue: a settings file in front of the process
// environment.
#include "orxwenv.h"

#include <windows.h>

#include <string>

namespace {
constexpr const char *kSettingsFile = "ORXWENV1.INI";

// Whether SECTION of the settings file holds KEY (names match without regard
// to case, as the profile calls do).
bool storedKeyExists(const char *name, const char *section) {
  std::string keys(1024, '\0');
  for (;;) {
    const DWORD length = GetPrivateProfileStringA(section, nullptr, "", keys.data(),
                                                  static_cast<DWORD>(keys.size()), kSettingsFile);
    if (length + 2 < keys.size()) {
      keys.resize(length);
      break;
    }
    keys.assign(keys.size() * 2, '\0');
  }
  for (size_t at = 0; at < keys.size();) {
    const size_t end = keys.find('\0', at);
    if (lstrcmpiA(keys.data() + at, name) == 0)
      return true;
    if (end == std::string::npos)
      break;
    at = end + 1;
  }
  return false;
}

const char *storedValue(const char *name, const char *section, std::string &value) {
  if (!storedKeyExists(name, section))
    return nullptr;
  value.assign(256, '\0');
  for (;;) {
    const DWORD length = GetPrivateProfileStringA(section, name, "", value.data(),
                                                  static_cast<DWORD>(value.size()), kSettingsFile);
    if (length + 1 < value.size()) {
      value.resize(length);
      return value.c_str();
    }
    value.assign(value.size() * 2, '\0');
  }
}

const char *environmentValue(const char *name, std::string &value) {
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
} // namespace

extern "C" const char *readenv(const char *name, const char *section) {
  thread_local std::string value;
  if (name == nullptr || *name == '\0')
    return nullptr;
  if (section != nullptr && *section != '\0')
    if (const char *stored = storedValue(name, section, value))
      return stored;
  return environmentValue(name, value);
}

extern "C" int writeStringValue(const char *name, const char *section, const char *value) {
  if (name == nullptr || *name == '\0' || section == nullptr || *section == '\0' ||
      value == nullptr)
    return 0;
  return WritePrivateProfileStringA(section, name, value, kSettingsFile) ? 1 : 0;
}
