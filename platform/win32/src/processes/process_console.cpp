// The terminal a program started with CREATE_NEW_CONSOLE gets on a display, and its watcher.
#include "process_console.h"
#include "processes/process_command_line.h"
#include "processes/process_object.h"
#include "win32/environment.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "win32/console.h"
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

extern char **environ;

namespace win32 {

namespace {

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

// The program the window runs, beside this library.
std::string console_program() {
  Dl_info self{};
  if (dladdr(reinterpret_cast<void *>(&display_present), &self) == 0 || !self.dli_fname)
    return {};
  std::string library = self.dli_fname;
  size_t slash = library.rfind('/');
  return slash == std::string::npos ? std::string("orxconsole")
                                    : library.substr(0, slash + 1) + "orxconsole";
}

// The value of NAME among VARIABLES; empty when it is not there.
std::string variable(const std::vector<std::string> &variables, const std::string &name) {
  for (const std::string &entry : variables)
    if (entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 &&
        entry[name.size()] == '=')
      return entry.substr(name.size() + 1);
  return {};
}

// The terminal's translation that runs PROGRAM with the text of the line a
// Shift+click chooses; none for a name the terminal would split (it cuts
// its command at blanks and takes quotes its own way). The release still
// ends a selection first, as it does without Shift: a Shift+drag selects.
std::vector<std::string> line_program_arguments(const std::string &program) {
  if (program.empty() || program.find_first_of(" \t\"'\\%") != std::string::npos)
    return {};
  return {"-xrm", "*VT100.translations: #override Shift <Btn1Up>: select-end(PRIMARY, "
                  "CUT_BUFFER0) exec-selectable(\"" +
                      program + " %t\", line)"};
}

// Starts xterm titled TITLE running the console program, which tells its
// terminal through FIFO, with VARIABLES (empty: this process's) in FOLDER
// (empty: this process's); 0 when it cannot be started. CHOOSES_LINES tells whether a
// Shift+click on a line runs the line program there.
pid_t start_terminal(const std::string &title, const std::string &fifo,
                     std::vector<std::string> variables, const std::string &folder,
                     bool &chooses_lines) {
  const std::string program = console_program();
  if (program.empty() || ::access(program.c_str(), X_OK) != 0)
    return 0;
  if (variables.empty())
    variables = own_environment();
  std::vector<std::string> arguments = {"xterm", "-T", title, "-n", title};
  std::vector<std::string> choosing =
      line_program_arguments(variable(variables, "ORX_CONSOLE_LINE_PROGRAM"));
  chooses_lines = !choosing.empty();
  for (std::string &argument : choosing)
    arguments.push_back(std::move(argument));
  for (const char *argument : {"-e", program.c_str(), fifo.c_str()})
    arguments.emplace_back(argument);
  std::vector<char *> argv = pointers_to(arguments);
  std::vector<char *> envp = pointers_to(variables);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!folder.empty())
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  // A session of its own: what ends this process's group (Ctrl+C in its
  // terminal) leaves the console, as on Windows.
  // The signals this process takes on a thread of its own (blocked in its
  // others) reach the terminal as any signal does: its close by the watcher
  // is a SIGTERM.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, stops;
  sigemptyset(&none);
  sigemptyset(&stops);
  for (int signo : {SIGINT, SIGQUIT, SIGHUP, SIGTERM})
    sigaddset(&stops, signo);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &stops);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, "xterm", &actions, &attributes, argv.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : 0;
}

// The line the console program writes to FIFO once the window is up (the terminal's device
// name, and the token of close requests after a blank when it made the terminal); empty when
// it ended first or took too long.
std::string terminal_named(const std::string &fifo) {
  int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (reader < 0)
    return {};
  auto deadline = std::chrono::steady_clock::now() + kWindowWait;
  std::string line;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0)
      break;
    pollfd ready{reader, POLLIN, 0};
    int rc = ::poll(&ready, 1, static_cast<int>(std::min<long long>(left.count(), 100)));
    if (rc < 0 && errno != EINTR)
      break;
    if (rc <= 0)
      continue;
    char part[256];
    ssize_t got = ::read(reader, part, sizeof part);
    if (got < 0 && (errno == EINTR || errno == EAGAIN))
      continue;
    if (got <= 0) {
      // No writer yet (or it closed): wait for one.
      if (!line.empty())
        break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      continue;
    }
    line.append(part, static_cast<size_t>(got));
    if (line.back() == '\n')
      break;
  }
  ::close(reader);
  if (line.empty() || line.back() != '\n')
    return {};
  line.pop_back();
  return line;
}

void watch_terminal(pid_t pid);

// A window whose program a watcher of this process follows.
struct Watched {
  std::shared_ptr<ProcessObject> program;
  std::string device;
  pid_t xterm = 0;
  bool choosesLines = false;              // a Shift+click on a line runs the line program
  std::string closeToken;                 // of the console program's close requests
  std::atomic<bool> waitingForKey{false}; // the end is shown
};

std::mutex &watched_lock() {
  static std::mutex lock;
  return lock;
}
// Never destroyed: watchers may still run while the process ends.
std::list<std::shared_ptr<Watched>> &watched() {
  static auto *windows = new std::list<std::shared_ptr<Watched>>;
  return *windows;
}

void forget(const std::shared_ptr<Watched> &window) {
  std::lock_guard<std::mutex> guard(watched_lock());
  watched().remove(window);
}

bool program_ended(const Watched &window) {
  DomainLock guard(local_domain());
  return window.program->exited;
}

// The console program beside this library, started on its own to close the window WINDOW on
// a key once this process, whose watcher did that, is gone.
void hand_over(const Watched &window) {
  const std::string program = console_program();
  if (program.empty() || ::access(program.c_str(), X_OK) != 0)
    return;
  std::vector<std::string> arguments = {program, "--close-on-key", window.device,
                                        std::to_string(window.xterm)};
  std::vector<char *> argv = pointers_to(arguments);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  // A session of its own: the signal that ends this process's group leaves it.
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, &attributes, argv.data(), environ) == 0)
    watch_terminal(pid);
  posix_spawnattr_destroy(&attributes);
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
// it is neither echoed nor read. A program that ended well is first followed
// by the request to close the window (CLOSE_TOKEN's), which the console
// program carries out when the program wrote nothing on the main screen:
// nothing would be lost, as a console of its own ends with its program.
void show_end(int side, DWORD code, bool chooses_lines, const std::string &close_token) {
  if (code == 0 && !close_token.empty())
    write_all(side, "\033_orxconsole-close " + close_token + "\033\\");
  termios settings{};
  if (::tcgetattr(side, &settings) == 0) {
    settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON);
    ::tcsetattr(side, TCSANOW, &settings);
  }
  // A program that failed may have left a compiler's messages: the way to their lines is told.
  if (chooses_lines && code != 0)
    write_all(side, "\r\nShift+click on a compiler's message opens its file at its line.");
  write_all(side, "\r\nThe program ended with return code " + std::to_string(code) +
                      ". Press a key to close.\r\n");
}

// Until the window closes: while PROGRAM runs, its close hangs up the
// program's group (make and the compilers it runs with it, which remove
// what they had half written); after PROGRAM's end the window goes with it
// when it ended well leaving nothing on the main screen, else shows how it
// ended and stays until it is closed or a key is pressed in it, which ends
// the terminal XTERM.
void watch_window(int side, std::shared_ptr<Watched> window) {
  const std::shared_ptr<ProcessObject> &program = window->program;
  const pid_t xterm = window->xterm;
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
      ::tcflush(side, TCIFLUSH); // keys typed before the end dismiss nothing
      show_end(side, code, window->choosesLines, window->closeToken);
      window->waitingForKey = true;
      for (;;) {
        pollfd key{side, POLLIN, 0};
        int rc = ::poll(&key, 1, -1);
        if (rc < 0 && errno == EINTR)
          continue;
        if (rc > 0 && (key.revents & POLLIN) && !(key.revents & POLLHUP))
          ::kill(xterm, SIGTERM);
        break;
      }
      break;
    }
  }
  forget(window);
  ::close(side);
}

} // namespace

void NewConsole::watch(std::shared_ptr<ProcessObject> program) {
  if (terminal_fd_ < 0 || !program)
    return;
  auto window = std::make_shared<Watched>();
  window->program = std::move(program);
  window->device = device_;
  window->xterm = terminal_pid_;
  window->choosesLines = chooses_lines_;
  window->closeToken = close_token_;
  {
    std::lock_guard<std::mutex> guard(watched_lock());
    watched().push_back(window);
  }
  std::thread(watch_window, terminal_fd_, std::move(window)).detach();
  terminal_fd_ = -1;
}

void end_consoles(bool stop_programs, unsigned wait_ms) {
  std::vector<std::shared_ptr<Watched>> windows;
  {
    std::lock_guard<std::mutex> guard(watched_lock());
    windows.assign(watched().begin(), watched().end());
  }
  // As the console's own stop (Ctrl+C in it): the program's group, a session of its own.
  if (stop_programs)
    for (const auto &window : windows)
      if (!program_ended(*window))
        ::kill(-window->program->pid, SIGINT);
  // Waited for in steps: each watcher then shows how its program ended.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
  for (;;) {
    const bool shown = std::all_of(windows.begin(), windows.end(), [](const auto &window) {
      return !program_ended(*window) || window->waitingForKey;
    });
    const bool ended = std::all_of(windows.begin(), windows.end(),
                                   [](const auto &window) { return program_ended(*window); });
    if ((shown && (ended || !stop_programs)) || std::chrono::steady_clock::now() >= deadline)
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  for (const auto &window : windows)
    if (window->waitingForKey) {
      std::lock_guard<std::mutex> guard(watched_lock());
      // Still open: its key closes it after this process.
      if (std::find(watched().begin(), watched().end(), window) != watched().end())
        hand_over(*window);
    }
}

NewConsole::NewConsole(const std::string &title, bool shown,
                       const std::vector<std::string> &environment, const std::string &folder) {
  if (!display_present())
    return;
  if (!shown) {
    device_ = "/dev/null";
    return;
  }
  const char *temporary = std::getenv("TMPDIR");
  std::string made =
      std::string(temporary && *temporary ? temporary : "/tmp") + "/orx-console-XXXXXX";
  char *place = made.data();
  if (!::mkdtemp(place))
    return;
  const std::string fifo = std::string(place) + "/terminal";
  std::string name;
  pid_t xterm = 0;
  if (::mkfifo(fifo.c_str(), 0600) == 0 &&
      (xterm = start_terminal(title, fifo, environment, folder, chooses_lines_)) != 0)
    name = terminal_named(fifo);
  if (const size_t blank = name.find(' '); blank != std::string::npos) {
    close_token_ = name.substr(blank + 1);
    name.erase(blank);
  }
  ::unlink(fifo.c_str());
  ::rmdir(place);
  if (xterm == 0)
    return;
  int side = name.empty() ? -1 : ::open(name.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (side < 0) {
    ::kill(xterm, SIGKILL);
    watch_terminal(xterm);
    return;
  }
  watch_terminal(xterm);
  device_ = name;
  terminal_fd_ = side;
  terminal_pid_ = xterm;
}

NewConsole::~NewConsole() {
  // Without a program on it the window goes.
  if (terminal_fd_ >= 0) {
    ::close(terminal_fd_);
    ::kill(terminal_pid_, SIGTERM);
  }
}

} // namespace win32

BOOL WINAPI OrxEndConsoles(BOOL stop, DWORD waitMs) {
  win32::end_consoles(stop != FALSE, waitMs);
  return TRUE;
}
