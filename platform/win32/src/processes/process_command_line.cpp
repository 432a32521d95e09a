// Splitting and quoting CreateProcessA command lines and naming their program files.
#include "processes/process_command_line.h"

#include "win32/command_line.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace win32 {

namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }

} // namespace

std::vector<std::string> split_command_line(std::string_view line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size() && blank(line[i]))
    ++i;
  if (i == line.size())
    return words;

  // The program name: no escapes.
  std::string first;
  if (line[i] == '"') {
    size_t close = line.find('"', i + 1);
    size_t end = close == std::string_view::npos ? line.size() : close;
    first.assign(line.substr(i + 1, end - i - 1));
    i = close == std::string_view::npos ? line.size() : close + 1;
  } else {
    while (i < line.size() && !blank(line[i]))
      first += line[i++];
  }
  words.push_back(std::move(first));

  for (;;) {
    while (i < line.size() && blank(line[i]))
      ++i;
    if (i == line.size())
      break;
    std::string word;
    bool quoted = false;
    while (i < line.size() && (quoted || !blank(line[i]))) {
      size_t slashes = 0;
      while (i < line.size() && line[i] == '\\') {
        ++slashes;
        ++i;
      }
      if (i < line.size() && line[i] == '"') {
        word.append(slashes / 2, '\\');
        if (slashes % 2 == 1) {
          word += '"';
          ++i;
        } else if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
          word += '"';
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        word.append(slashes, '\\');
        if (i < line.size() && (quoted || !blank(line[i])))
          word += line[i++];
      }
    }
    words.push_back(std::move(word));
  }
  return words;
}

std::string quote_command_line_argument(std::string_view argument) {
  if (!argument.empty() && argument.find_first_of(" \t\"") == std::string_view::npos)
    return std::string(argument);
  std::string out = "\"";
  size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, '\\');
  return out + '"';
}

std::string command_line_of(const std::vector<std::string> &words) {
  std::string line;
  for (size_t i = 0; i < words.size(); ++i) {
    if (i == 0) {
      const std::string &program = words[0];
      const bool plain = !program.empty() && program.find_first_of(" \t") == std::string::npos;
      line += plain ? program : '"' + program + '"';
    } else {
      line += ' ';
      line += quote_command_line_argument(words[i]);
    }
  }
  return line;
}

DWORD error_of_spawn(int error) {
  switch (error) {
  case ENOENT:
  case ENOTDIR:
    return ERROR_FILE_NOT_FOUND;
  case EACCES:
  case EPERM:
    return ERROR_ACCESS_DENIED;
  case ENOEXEC:
    return ERROR_BAD_EXE_FORMAT;
  case ENOMEM:
  case EAGAIN:
    return ERROR_NOT_ENOUGH_MEMORY;
  default:
    return ERROR_INVALID_FUNCTION;
  }
}

bool started_child(pid_t pid, int report) {
  if (pid < 0) {
    const int error = errno;
    ::close(report);
    SetLastError(error_of_spawn(error));
    return false;
  }
  int error = 0;
  ssize_t n;
  do
    n = ::read(report, &error, sizeof error);
  while (n < 0 && errno == EINTR);
  ::close(report);
  if (n != static_cast<ssize_t>(sizeof error))
    return true;
  int status;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  SetLastError(error_of_spawn(error));
  return false;
}

std::vector<char *> pointers_to(std::vector<std::string> &texts) {
  std::vector<char *> pointers;
  for (auto &text : texts)
    pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

} // namespace win32
