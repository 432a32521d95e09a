// Environment variables, the command line and the version.
#include "files/path_resolve.h"

#include "win32/command_line.h"
#include "win32/environment.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <vector>

extern char **environ;

namespace win32 {
namespace {

std::mutex &environment_lock() {
  static std::mutex lock;
  return lock;
}

// The value of NAME: the exact name first, then one that differs in case.
std::optional<std::string> lookup_locked(std::string_view name) {
  if (const char *value = std::getenv(std::string(name).c_str()))
    return std::string(value);
  for (char **entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const char *equals = std::strchr(*entry, '=');
    if (equals != nullptr &&
        equal_nocase(std::string_view(*entry, equals - *entry), name))
      return std::string(equals + 1);
  }
  return std::nullopt;
}

std::string build_command_line() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  const std::string raw((std::istreambuf_iterator<char>(in)),
                        std::istreambuf_iterator<char>());
  std::vector<std::string> words;
  size_t pos = 0;
  while (pos < raw.size()) {
    size_t end = raw.find('\0', pos);
    if (end == std::string::npos)
      end = raw.size();
    words.push_back(raw.substr(pos, end - pos));
    pos = end + 1;
  }
  return command_line_of(words);
}

} // namespace
} // namespace win32

using namespace win32;

extern "C" DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buffer,
                                         DWORD size) {
  if (name == nullptr || *name == '\0') {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  std::optional<std::string> value;
  {
    std::lock_guard guard(environment_lock());
    value = lookup_locked(name);
  }
  if (!value) {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  SetLastError(ERROR_SUCCESS);
  return copy_out(*value, buffer, size);
}

extern "C" BOOL SetEnvironmentVariableA(LPCSTR name, LPCSTR value) {
  if (name == nullptr || *name == '\0' || std::strchr(name, '=') != nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard guard(environment_lock());
  const int rc = value == nullptr ? ::unsetenv(name) : ::setenv(name, value, 1);
  if (rc != 0) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  return TRUE;
}

extern "C" DWORD ExpandEnvironmentStringsA(LPCSTR source, LPSTR buffer,
                                           DWORD size) {
  if (source == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string out;
  std::string_view text(source);
  {
    std::lock_guard guard(environment_lock());
    size_t pos = 0;
    while (pos < text.size()) {
      const size_t open = text.find('%', pos);
      if (open == std::string_view::npos) {
        out.append(text.substr(pos));
        break;
      }
      out.append(text.substr(pos, open - pos));
      const size_t close = text.find('%', open + 1);
      if (close == std::string_view::npos) {
        out.append(text.substr(open));
        break;
      }
      const auto value =
          close > open + 1
              ? lookup_locked(text.substr(open + 1, close - open - 1))
              : std::nullopt;
      if (value) {
        out += *value;
        pos = close + 1;
      } else {
        // Not a variable: keep the first '%' and look again from the second.
        out.append(text.substr(open, close - open));
        pos = close;
      }
    }
  }
  const auto needed = static_cast<DWORD>(out.size() + 1);
  if (buffer != nullptr && needed <= size) {
    std::memcpy(buffer, out.c_str(), out.size() + 1);
  }
  return needed;
}

extern "C" LPSTR GetCommandLineA(void) {
  static std::string line = build_command_line();
  return line.data();
}

extern "C" LPCH GetEnvironmentStrings(void) {
  std::vector<std::string> entries;
  {
    std::lock_guard guard(environment_lock());
    for (char **entry = environ; entry != nullptr && *entry != nullptr; ++entry)
      entries.emplace_back(*entry);
  }
  auto name_of = [](const std::string &entry) {
    std::string name = entry.substr(0, entry.find('='));
    for (char &c : name)
      if (c >= 'a' && c <= 'z')
        c = static_cast<char>(c - 'a' + 'A');
    return name;
  };
  std::stable_sort(entries.begin(), entries.end(),
                   [&](const std::string &a, const std::string &b) {
                     return name_of(a) < name_of(b);
                   });
  size_t total = 1;
  for (const auto &entry : entries)
    total += entry.size() + 1;
  // Handed to the caller, who frees it with FreeEnvironmentStringsA.
  auto *block = static_cast<char *>(std::malloc(total));
  if (block == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  char *p = block;
  for (const auto &entry : entries) {
    std::memcpy(p, entry.c_str(), entry.size() + 1);
    p += entry.size() + 1;
  }
  *p = '\0';
  return block;
}

extern "C" BOOL FreeEnvironmentStringsA(LPCH block) {
  std::free(block);
  return TRUE;
}

extern "C" DWORD GetVersion(void) { return (1381u << 16) | (0u << 8) | 4u; }
