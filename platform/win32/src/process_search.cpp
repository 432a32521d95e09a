#include "process_command_line.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>

namespace win32 {

namespace {

bool exists(const std::string &path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

bool executable(const std::string &path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

// The entry of DIR whose name matches NAME ignoring case, or NAME itself.
std::string match_in(const std::string &dir, const std::string &name) {
  if (exists(dir + "/" + name))
    return name;
  DIR *handle = ::opendir(dir.empty() ? "/" : dir.c_str());
  if (!handle)
    return name;
  std::string found = name;
  while (dirent *item = ::readdir(handle)) {
    if (::strcasecmp(item->d_name, name.c_str()) == 0) {
      found = item->d_name;
      break;
    }
  }
  ::closedir(handle);
  return found;
}

bool ends_with_exe(std::string_view name) {
  return name.size() > 4 &&
         ::strncasecmp(name.data() + name.size() - 4, ".exe", 4) == 0;
}

std::string program_folder() {
  std::error_code error;
  auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : self.parent_path().string();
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

std::string host_path(std::string_view path) {
  std::string text(path);
  for (char &c : text)
    if (c == '\\')
      c = '/';
  if (text.size() >= 2 && text[1] == ':' &&
      std::isalpha(static_cast<unsigned char>(text[0])))
    text.erase(0, 2);
  if (text.empty() || exists(text))
    return text;
  // Resolve component by component, ignoring case where the exact name is
  // missing.
  std::string result = text[0] == '/' ? "" : ".";
  size_t pos = text[0] == '/' ? 1 : 0;
  while (pos <= text.size()) {
    size_t slash = text.find('/', pos);
    std::string part = text.substr(
        pos, slash == std::string::npos ? std::string::npos : slash - pos);
    if (!part.empty())
      result += "/" + match_in(result, part);
    if (slash == std::string::npos)
      break;
    pos = slash + 1;
  }
  if (text[0] != '/')
    result.erase(0, 2); // the "./" we started from
  return result;
}

std::string find_program(std::string_view name, bool search) {
  std::string text(name);
  if (text.empty())
    return {};
  if (!search || text.find_first_of("/\\:") != std::string::npos)
    return executable_as(text);
  std::vector<std::string> folders{program_folder(), "."};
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
