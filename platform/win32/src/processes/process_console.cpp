// The terminal a program started with CREATE_NEW_CONSOLE gets on a display, and its watcher.
#include "process_console.h"
#include "processes/process_command_line.h"
#include "processes/process_object.h"
#include "win32/environment.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace win32 {

namespace {

// Where the terminal finds its side of the pseudo-terminal.
constexpr int kTerminalSide = 3;
constexpr std::chrono::seconds kWindowWait{10};

bool display_present() {
  char value[2];
  return GetEnvironmentVariableA("DISPLAY", value, sizeof value) > 0;
}

// This process's environment, taken under the environment lock.
std::vector<std::string> own_environment() {
  std::vector<std::string> entries;
  LPCH block = GetEnvironmentStrings();
  if (!block)
    return entries;
  for (const char *entry = block; *entry; entry += entries.back().size() + 1)
    entries.emplace_back(entry);
  FreeEnvironmentStringsA(block);
  return entries;
}

// Starts xterm titled TITLE on the pseudo-terminal whose side MASTER is; 0
// when it cannot be started.
pid_t start_terminal(const std::string &title, int master, const std::string &device) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, master, kTerminalSide);
  std::vector<std::string> arguments = {
      "xterm", "-T", title, "-n", title, "-S" + device + "/" + std::to_string(kTerminalSide)};
  std::vector<char *> argv = pointers_to(arguments);
  std::vector<std::string> variables = own_environment();
  std::vector<char *> envp = pointers_to(variables);
  // A session of its own: what ends this process's group (Ctrl+C in its
  // terminal) leaves the console, as on Windows.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, "xterm", &actions, &attributes, argv.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : 0;
}

// Waits for the line (its window's id) the terminal writes once its window is
// up; false when it ended first or took too long.
bool window_shown(int side) {
  auto deadline = std::chrono::steady_clock::now() + kWindowWait;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0)
      return false;
    pollfd ready{side, POLLIN, 0};
    int rc = ::poll(&ready, 1, static_cast<int>(left.count()));
    if (rc < 0 && errno == EINTR)
      continue;
    if (rc <= 0)
      return false;
    char line[64];
    ssize_t got = ::read(side, line, sizeof line);
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      return false;
    if (line[got - 1] == '\n')
      return true;
  }
}

// Reaps the terminal when it ends.
void watch_terminal(pid_t pid) {
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

// Whether the terminal's window has gone: its side then reads as hung up.
bool window_closed(int side, int wait_ms) {
  pollfd hung{side, 0, 0};
  int rc = ::poll(&hung, 1, wait_ms);
  if (rc < 0)
    return errno != EINTR;
  return rc > 0 && (hung.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

void write_all(int side, const std::string &text) {
  for (size_t done = 0; done < text.size();) {
    ssize_t wrote = ::write(side, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR)
      continue;
    if (wrote <= 0)
      return;
    done += static_cast<size_t>(wrote);
  }
}

// The line that tells how the program ended; what the person types after
// it is neither echoed nor read.
void show_end(int side, DWORD code) {
  termios settings{};
  if (::tcgetattr(side, &settings) == 0) {
    settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON);
    ::tcsetattr(side, TCSANOW, &settings);
  }
  write_all(side, "\r\nThe program ended with return code " + std::to_string(code) +
                      ". Close this window to dismiss it.\r\n");
}

// Until the window closes: while PROGRAM runs, its close hangs up the
// program's group (make and the compilers it runs with it, which remove
// what they had half written); after PROGRAM's end the window shows how it
// ended and stays.
void watch_window(int side, std::shared_ptr<ProcessObject> program) {
  constexpr int kLook = 100; // ms between looks at the program's end
  for (;;) {
    bool closed = window_closed(side, kLook);
    bool ended = false;
    DWORD code = 0;
    {
      DomainLock guard(local_domain());
      ended = program->exited;
      code = program->code;
    }
    if (closed) {
      if (!ended)
        ::kill(-program->pid, SIGHUP); // a session of its own: its group has its id
      break;
    }
    if (ended) {
      ::tcdrain(side);
      show_end(side, code);
      while (!window_closed(side, -1)) {
      }
      break;
    }
  }
  ::close(side);
}

} // namespace

void NewConsole::watch(std::shared_ptr<ProcessObject> program) {
  if (terminal_fd_ < 0 || !program)
    return;
  std::thread(watch_window, terminal_fd_, std::move(program)).detach();
  terminal_fd_ = -1;
}

NewConsole::NewConsole(const std::string &title, bool shown) {
  if (!display_present())
    return;
  if (!shown) {
    device_ = "/dev/null";
    return;
  }
  int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0)
    return;
  char name[128];
  int side = -1;
  if (::grantpt(master) == 0 && ::unlockpt(master) == 0 &&
      ::ptsname_r(master, name, sizeof name) == 0)
    side = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  termios normal{};
  if (side < 0 || ::tcgetattr(side, &normal) != 0) {
    if (side >= 0)
      ::close(side);
    ::close(master);
    return;
  }
  // The window's id the terminal sends must not be echoed into its window.
  termios quiet = normal;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  ::tcsetattr(side, TCSANOW, &quiet);
  pid_t xterm = start_terminal(title, master, name);
  ::close(master);
  if (xterm == 0) {
    ::close(side);
    return;
  }
  if (!window_shown(side)) {
    ::kill(xterm, SIGKILL);
    watch_terminal(xterm);
    ::close(side);
    return;
  }
  watch_terminal(xterm);
  ::tcflush(side, TCIFLUSH);
  ::tcsetattr(side, TCSANOW, &normal);
  device_ = name;
  terminal_fd_ = side;
}

NewConsole::~NewConsole() {
  // Without a program on it the terminal now ends.
  if (terminal_fd_ >= 0)
    ::close(terminal_fd_);
}

} // namespace win32
