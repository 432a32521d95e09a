// The program search of CreateProcessA: the folders looked in and the .exe names tried.
#include "files/path_resolve.h"
#include "processes/process_command_line.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace win32 {

namespace {

bool regular_file(const std::string &path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool executable(const std::string &path) {
  return regular_file(path) && ::access(path.c_str(), X_OK) == 0;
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

// NAME as a program image: with ".exe" added first when its base name has
// no extension.
std::string image_as(const std::string &path) {
  size_t base = path.find_last_of("/\\:");
  base = base == std::string::npos ? 0 : base + 1;
  if (path.find('.', base) == std::string::npos) {
    std::string host = host_path(path + ".exe");
    if (regular_file(host))
      return host;
  }
  std::string host = host_path(path);
  return regular_file(host) ? host : std::string();
}

bool has_folder(const std::string &name) { return name.find_first_of("/\\:") != std::string::npos; }

// The folders a bare program name is looked for in, in order.
std::vector<std::string> search_folders() {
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
  std::erase(folders, std::string());
  return folders;
}

template <class Probe> std::string find_by(std::string_view name, bool search, Probe probe) {
  std::string text(name);
  if (text.empty())
    return {};
  if (!search || has_folder(text))
    return probe(text);
  for (const auto &folder : search_folders()) {
    std::string found = probe(folder + "/" + text);
    if (!found.empty())
      return found;
  }
  return {};
}

} // namespace

std::string host_path(std::string_view path) { return resolve_case(to_posix(path)); }

std::string find_program(std::string_view name, bool search) {
  return find_by(name, search, executable_as);
}

std::string find_program_image(std::string_view name, bool search) {
  return find_by(name, search, image_as);
}

} // namespace win32
