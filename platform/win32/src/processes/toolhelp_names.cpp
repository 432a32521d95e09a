// Names of Linux processes as a process list shows them.
#include "toolhelp_names.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace win32 {
namespace {

// The emulator's options that take a value (qemu-i386 -h).
constexpr std::array<std::string_view, 17> kOptionsWithValue{
    "g", "L", "s",       "cpu", "E", "U",    "0",     "r",     "B",
    "R", "d", "dfilter", "D",   "p", "seed", "trace", "plugin"};

bool takes_value(std::string_view option) {
  for (std::string_view known : kOptionsWithValue)
    if (option == known)
      return true;
  return false;
}

} // namespace

std::string guest_program(const std::vector<std::string> &command_line) {
  size_t i = 1;
  while (i < command_line.size()) {
    std::string_view word = command_line[i];
    if (word.empty() || word[0] != '-')
      return std::string(word);
    ++i;
    word.remove_prefix(1);
    if (word == "-") // "--" ends the options
      break;
    if (!word.empty() && word[0] == '-')
      word.remove_prefix(1);
    if (takes_value(word))
      ++i;
  }
  return i < command_line.size() ? command_line[i] : std::string();
}

std::string path_base_name(std::string_view path) {
  constexpr std::string_view deleted = " (deleted)";
  if (path.size() > deleted.size() && path.substr(path.size() - deleted.size()) == deleted)
    path.remove_suffix(deleted.size());
  const size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

bool is_i386_emulator(std::string_view base_name) {
  return base_name == "qemu-i386" || base_name == "qemu-i386-static";
}

std::string read_proc_file(const std::string &path) {
  std::string text;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    text.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return text;
}

} // namespace win32
