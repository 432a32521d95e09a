// Starting the remote front end and waiting for the debugger to attach.
#include "kicker.hpp"
#include "orxddbg1.hpp"

#include <windows.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>
#include <vector>

namespace kicker {

namespace {

// Quotes TEXT as one argument by the Windows splitting rules: backslashes
// before a quote or the closing quote are doubled, a quote is escaped.
std::string quoted_argument(std::string_view text) {
  std::string out = "\"";
  size_t slashes = 0;
  for (char c : text) {
    if (c == '\\') {
      ++slashes;
      continue;
    }
    if (c == '"') {
      out.append(2 * slashes + 1, '\\');
    } else {
      out.append(slashes, '\\');
    }
    slashes = 0;
    out += c;
  }
  out.append(2 * slashes, '\\');
  out += '"';
  return out;
}

std::optional<std::string> program_file() {
  std::vector<char> buffer(1024);
  for (;;) {
    DWORD length = GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0)
      return std::nullopt;
    if (length < buffer.size())
      return std::string(buffer.data(), length);
    buffer.resize(buffer.size() * 2);
  }
}

std::string host_name() {
  std::vector<char> name(256);
  if (gethostname(name.data(), name.size() - 1) != 0)
    return {};
  name.back() = '\0';
  return name.data();
}

// DER_DBG_TIMEOUT in seconds: unset, 0 or no number give 600; negative waits
// as long as the front end runs.
long wait_seconds() {
  const char *text = std::getenv("DER_DBG_TIMEOUT");
  long seconds = text ? std::strtol(text, nullptr, 10) : 0;
  return seconds == 0 ? 600 : seconds;
}

bool executable_file(const std::string &path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

} // namespace

std::string addr_to_hostname(uint32_t address) {
  in_addr in{};
  in.s_addr = address;
  return inet_ntoa(in);
}

std::string commandArguments(uint32_t address, uint32_t port) {
  std::string host = address ? "-qhost=" + addr_to_hostname(address) : std::string();
  std::string port_option = port ? "-quiport=" + std::to_string(port) : std::string();
  std::string pid = std::to_string(GetCurrentProcessId());
  return "-qpid=" + pid + " " + host + " " + port_option + " -qtitle=\"" + host_name() + ":" + pid +
         "\"";
}

std::string front_end_command_line(const std::string &options,
                                   const std::optional<std::string> &program_file) {
  std::string line = "farfront -s " + options;
  if (!program_file)
    return line;
  size_t cut = program_file->find_last_of("/\\");
  std::string folder = cut == std::string::npos ? *program_file : program_file->substr(0, cut + 1);
  return line + " " + quoted_argument(folder);
}

std::string find_front_end() {
  const char *path = std::getenv("PATH");
  if (!path)
    return {};
  std::string_view rest = path;
  while (!rest.empty()) {
    size_t colon = rest.find(':');
    std::string_view folder = rest.substr(0, colon);
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    // An empty or relative entry would name the working directory.
    if (folder.empty() || folder.front() != '/')
      continue;
    std::string candidate = std::string(folder) + "/farfront";
    if (executable_file(candidate))
      return candidate;
  }
  return {};
}

int start_front_end(uint32_t address, uint32_t port) {
  std::string line = front_end_command_line(commandArguments(address, port), program_file());
  std::string application = find_front_end();
  if (application.empty())
    return -2;
  STARTUPINFOA startup{};
  startup.cb = 68;
  PROCESS_INFORMATION started{};
  if (!CreateProcessA(application.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &started))
    return -2;

  long left = wait_seconds();
  while (debug_attached == 0) {
    Sleep(1000);
    if (left > 0 && --left == 0)
      break;
    HANDLE check = OpenProcess(STANDARD_RIGHTS_REQUIRED, FALSE, started.dwProcessId);
    if (!check)
      break;
    CloseHandle(check);
  }
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  return debug_attached != 0 ? 0 : -3;
}

} // namespace kicker
