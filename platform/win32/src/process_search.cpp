#include "process_command_line.h"
#include "path_resolve.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace win32 {

namespace {

bool executable(const std::string &path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

bool ends_with_exe(std::string_view name) {
  return name.size() > 4 &&
         ::strncasecmp(name.data() + name.size() - 4, ".exe", 4) == 0;
}

// NAME as an executable path, with or without a ".exe" ending.
std::string executable_as(const std::string &path) {
  std::string host = host_path(path);
  if (executable(host))
    return host;
  if (ends_with_exe(path)) {
    host = host_path(path.substr(0, path.size() - 4));
    if (executable(host))
      return host;
  }
  return {};
}

} // namespace

std::string host_path(std::string_view path) { return resolve_case(to_posix(path)); }

std::string find_program(std::string_view name, bool search) {
  std::string text(name);
  if (text.empty())
    return {};
  if (!search || text.find_first_of("/\\:") != std::string::npos)
    return executable_as(text);
  std::vector<std::string> folders{program_directory(), "."};
  if (const char *path = std::getenv("PATH")) {
    std::string list = path;
    size_t pos = 0;
    for (;;) {
      size_t colon = list.find(':', pos);
      folders.push_back(
          list.substr(pos, colon == std::string::npos ? colon : colon - pos));
      if (colon == std::string::npos)
        break;
      pos = colon + 1;
    }
  }
  for (const auto &folder : folders) {
    if (folder.empty())
      continue;
    std::string found = executable_as(folder + "/" + text);
    if (!found.empty())
      return found;
  }
  return {};
}

} // namespace win32
