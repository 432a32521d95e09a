// The program a console window (xterm) runs: it makes the terminal the
// starter runs its program on, a pseudo-terminal of its own whose output it
// passes to the window and whose input it takes from it (the window's keys,
// Ctrl+C among them, reach that program through it), tells the starter
// which terminal that is, and lives until the window closes, which ends it,
// so that the window can be closed whether the program runs or has ended.
// Passing the output on, it follows whether the program wrote on the main
// screen: on the starter's request after its program ended well it ends the
// window at once when nothing was, so that a full-screen program (an
// editor) leaves no window to close.
// Usage: orxconsole FIFO (the starter reads one line from FIFO: the
// terminal's device name and, after a blank, the token of its close
// requests; without a terminal of its own, the window's terminal is given
// up to the starter's program and the line names it alone).
// A second use: orxconsole --close-on-key TERMINAL XTERM, started by a
// starter that ends while its window shows how its program ended, ends the
// window's terminal XTERM when a key is pressed in TERMINAL (or ends itself
// when the window closes), as the starter would have.
#include "main_screen.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/random.h>
#include <sys/signalfd.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
// Until a key in TERMINAL (whose line discipline takes single keys without echo) ends the
// terminal XTERM, or the window closes.
int closeOnKey(const char *terminal, const char *xterm) {
  char *end = nullptr;
  const long pid = std::strtol(xterm, &end, 10);
  if (end == xterm || *end != '\0' || pid <= 1) {
    std::fprintf(stderr, "orxconsole: not a process id: %s\n", xterm);
    return 2;
  }
  const int side = ::open(terminal, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (side < 0) {
    std::fprintf(stderr, "orxconsole: cannot open %s: %s\n", terminal, std::strerror(errno));
    return 1;
  }
  for (;;) {
    pollfd key{side, POLLIN, 0};
    const int rc = ::poll(&key, 1, -1);
    if (rc < 0 && errno == EINTR)
      continue;
    if (rc > 0 && (key.revents & POLLIN) && !(key.revents & POLLHUP))
      ::kill(static_cast<pid_t>(pid), SIGTERM);
    return 0;
  }
}

// Tells the starter LINE through FIFO, which it made before it started the window.
bool tell(const char *fifo, const std::string &line) {
  const int to = ::open(fifo, O_WRONLY | O_CLOEXEC);
  if (to < 0) {
    std::perror("orxconsole: the starter's FIFO");
    return false;
  }
  const bool told = ::write(to, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  ::close(to);
  return told;
}

bool writeAll(int fd, const char *bytes, size_t size) {
  while (size > 0) {
    const ssize_t wrote = ::write(fd, bytes, size);
    if (wrote < 0 && errno == EINTR)
      continue;
    if (wrote <= 0)
      return false;
    bytes += wrote;
    size -= static_cast<size_t>(wrote);
  }
  return true;
}

// Sixteen hex digits no other program on the terminal can guess.
std::string newToken() {
  unsigned char random[8];
  if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
    return {};
  std::string token;
  for (unsigned char byte : random) {
    token += "0123456789abcdef"[byte >> 4];
    token += "0123456789abcdef"[byte & 15];
  }
  return token;
}

void copySize(int from, int to) {
  winsize size{};
  if (::ioctl(from, TIOCGWINSZ, &size) == 0)
    ::ioctl(to, TIOCSWINSZ, &size);
}

// A pseudo-terminal of this process's, on which the starter runs its program, with the
// window's modes and size: its other side, or -1 when none can be made.
int ownTerminal(std::string &device, int &held) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0)
    return -1;
  const char *name =
      ::grantpt(master) == 0 && ::unlockpt(master) == 0 ? ::ptsname(master) : nullptr;
  held = name != nullptr ? ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
  if (held < 0) {
    ::close(master);
    return -1;
  }
  device = name;
  termios modes{};
  if (::tcgetattr(STDIN_FILENO, &modes) == 0)
    ::tcsetattr(held, TCSANOW, &modes);
  copySize(STDIN_FILENO, master);
  ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
  return master;
}

// Passes the window's keys to MASTER and MASTER's output to the window until the window
// closes or a close request finds the main screen blank.
int relay(int master, const std::string &token) {
  // Every key as it comes, to the program's terminal, which does the echo and Ctrl+C.
  termios modes{};
  if (::tcgetattr(STDIN_FILENO, &modes) == 0) {
    ::cfmakeraw(&modes);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &modes);
  }
  sigset_t resized;
  sigemptyset(&resized);
  sigaddset(&resized, SIGWINCH);
  ::sigprocmask(SIG_BLOCK, &resized, nullptr);
  const int resizes = ::signalfd(-1, &resized, SFD_CLOEXEC);
  orxconsole::MainScreen screen(token);
  std::string keys; // typed, not yet taken by the program's terminal
  char buffer[16384];
  for (;;) {
    pollfd ends[3] = {{STDIN_FILENO, POLLIN, 0},
                      {master, static_cast<short>(POLLIN | (keys.empty() ? 0 : POLLOUT)), 0},
                      {resizes, POLLIN, 0}};
    if (::poll(ends, resizes >= 0 ? 3 : 2, -1) < 0) {
      if (errno == EINTR)
        continue;
      return 1;
    }
    if (ends[2].revents & POLLIN) {
      signalfd_siginfo told;
      if (::read(resizes, &told, sizeof told) > 0)
        copySize(STDIN_FILENO, master);
    }
    if ((ends[1].revents & (POLLERR | POLLNVAL)) && !(ends[1].revents & POLLIN))
      return 1;
    if (ends[1].revents & POLLIN) {
      const ssize_t got = ::read(master, buffer, sizeof buffer);
      if (got < 0 && errno != EINTR && errno != EAGAIN)
        return 1;
      for (std::string_view rest(buffer, got > 0 ? static_cast<size_t>(got) : 0); !rest.empty();) {
        const size_t taken = screen.feed(rest);
        if (!writeAll(STDOUT_FILENO, rest.data(), taken))
          return 1;
        if (screen.closeAsked() && screen.blank())
          return 0;
        rest.remove_prefix(taken);
      }
    }
    if (ends[0].revents & POLLIN) {
      const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
      if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN))
        return 0;
      if (got > 0)
        keys.append(buffer, static_cast<size_t>(got));
    } else if (ends[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
      return 0; // the window has gone
    }
    if (!keys.empty()) {
      const ssize_t put = ::write(master, keys.data(), keys.size());
      if (put > 0)
        keys.erase(0, static_cast<size_t>(put));
    }
  }
}
} // namespace

int main(int argc, char **argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::printf("usage: orxconsole FIFO\n"
                "       orxconsole --close-on-key TERMINAL XTERM\n"
                "Run by a console window (xterm -e): makes a terminal for the program the\n"
                "starter runs, passes the window's keys to it and its output to the window,\n"
                "writes its device and the token of close requests to FIFO, and lives until\n"
                "the window closes, or a close request comes while nothing was written on\n"
                "the main screen. With --close-on-key: ends the terminal XTERM when a key is\n"
                "pressed in TERMINAL, for a starter that ended before the window closed.\n");
    return 0;
  }
  if (argc == 4 && std::strcmp(argv[1], "--close-on-key") == 0)
    return closeOnKey(argv[2], argv[3]);
  if (argc != 2 || argv[1][0] == '-') {
    if (argc == 2)
      std::fprintf(stderr, "orxconsole: unknown option %s\n", argv[1]);
    std::fprintf(stderr, "usage: orxconsole FIFO\n");
    return 2;
  }
  // The starter made the FIFO before it started the window.
  if (::access(argv[1], W_OK) != 0) {
    std::fprintf(stderr, "orxconsole: cannot open %s: %s\n", argv[1], std::strerror(errno));
    return 1;
  }
  std::string device;
  int held = -1;
  const std::string token = newToken();
  const int master = token.empty() ? -1 : ownTerminal(device, held);
  if (master >= 0)
    return tell(argv[1], device + " " + token + "\n") ? relay(master, token) : 1;
  const char *terminal = ::ttyname(STDIN_FILENO);
  if (terminal == nullptr) {
    std::perror("orxconsole: standard input is no terminal");
    return 1;
  }
  // Giving up the terminal hangs up this process's group: it is ignored
  // meanwhile, and the window's close (a hang-up from xterm) ends it later.
  ::signal(SIGHUP, SIG_IGN);
  ::ioctl(STDIN_FILENO, TIOCNOTTY);
  if (!tell(argv[1], std::string(terminal) + "\n"))
    return 1;
  ::signal(SIGHUP, SIG_DFL);
  // Without the terminal as its own no hang-up reaches this process when the
  // window goes another way (its display ended, its client killed): the
  // terminal's hang-up, seen on its side, ends it then.
  for (;;) {
    pollfd hung{STDIN_FILENO, 0, 0};
    const int rc = ::poll(&hung, 1, -1);
    if (rc < 0 && errno != EINTR)
      return 1;
    if (rc > 0 && (hung.revents & (POLLHUP | POLLERR | POLLNVAL)))
      return 0;
  }
}
