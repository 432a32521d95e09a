// readenv and writeStringValue: a settings file in front of the process
// environment.
#include "orxwenv.h"

#include <windows.h>

#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

namespace {
constexpr const char *kSettingsFile = "ORXWENV1.INI";

std::string settingsPath() {
  char folder[4096] = {};
  const UINT length = GetWindowsDirectoryA(folder, sizeof folder);
  if (length == 0 || length >= sizeof folder)
    return std::string();
  return std::string(folder, length) + "/" + kSettingsFile;
}

// Names match without regard to (ASCII) case, as the profile calls do.
bool equalNoCase(std::string_view a, std::string_view b) {
  auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (fold(a[i]) != fold(b[i]))
      return false;
  return true;
}

std::string_view trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos)
    return {};
  const size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// The value of KEY in SECTION of the settings file, read as the profile
// calls that write it lay it out: "[section]" lines, then "key=value" lines.
std::optional<std::string> storedValue(const char *name, const char *section) {
  std::ifstream in(settingsPath(), std::ios::binary);
  if (!in)
    return std::nullopt;
  bool inSection = false;
  for (std::string line; std::getline(in, line);) {
    const std::string_view text = trimmed(line);
    if (!text.empty() && text.front() == '[') {
      const size_t close = text.find(']');
      inSection =
          close != std::string_view::npos && equalNoCase(text.substr(1, close - 1), section);
      continue;
    }
    const size_t equals = text.find('=');
    if (!inSection || equals == std::string_view::npos ||
        !equalNoCase(trimmed(text.substr(0, equals)), name))
      continue;
    return std::string(trimmed(text.substr(equals + 1)));
  }
  return std::nullopt;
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
// The folder the system installs its shared files in: share/orx beside the
// folder of its programs and libraries (this library's own).
std::filesystem::path installedShare() {
  Dl_info self{};
  if (dladdr(reinterpret_cast<void *>(&readenv), &self) == 0 || self.dli_fname == nullptr)
    return {};
  std::error_code error;
  const std::filesystem::path library = std::filesystem::canonical(self.dli_fname, error);
  if (error)
    return {};
  return library.parent_path().parent_path() / "share" / "orx";
}

// What a variable set nowhere stands for, where the system installs it:
// the solutions' search path, the PL/I guide's shared folder (its
// templates), and the user's own PL/I folder (the configuration folder).
const char *installedDefault(const char *name, std::string &value) {
  if (equalNoCase(name, "IPLIDIR")) {
    const std::string settings = settingsPath();
    if (settings.empty())
      return nullptr;
    value = settings.substr(0, settings.rfind('/'));
    return value.c_str();
  }
  const char *folder = equalNoCase(name, "CONFIG_PATH") ? "solutions"
                       : equalNoCase(name, "IPLIFDIR")  ? "pli"
                                                        : nullptr;
  if (folder == nullptr)
    return nullptr;
  const std::filesystem::path share = installedShare();
  if (share.empty())
    return nullptr;
  value = (share / folder).string();
  return value.c_str();
}
} // namespace

extern "C" const char *readenv(const char *name, const char *section) {
  thread_local std::string value;
  if (name == nullptr || *name == '\0')
    return nullptr;
  if (section != nullptr && *section != '\0') {
    if (std::optional<std::string> stored = storedValue(name, section)) {
      value = std::move(*stored);
      return value.c_str();
    }
  }
  if (const char *set = environmentValue(name, value))
    return set;
  // A person who set nothing finds what the system installs; a variable set
  // empty still means none.
  return installedDefault(name, value);
}

extern "C" int writeStringValue(const char *name, const char *section, const char *value) {
  if (name == nullptr || *name == '\0' || section == nullptr || *section == '\0' ||
      value == nullptr)
    return 0;
  return WritePrivateProfileStringA(section, name, value, kSettingsFile) ? 1 : 0;
}
