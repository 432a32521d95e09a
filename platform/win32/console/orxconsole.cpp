// The program a console window (xterm) runs: it tells the starter which
// terminal the window has, gives up the terminal so that the program the
// starter runs on it takes it as its own (its Ctrl+C reaches that program),
// and lives until the window closes, which ends it, so that the window can be
// closed whether the program runs or has ended.
// Usage: orxconsole FIFO (the starter reads one line from FIFO: the
// terminal's device name).
// A second use: orxconsole --close-on-key TERMINAL XTERM, started by a
// starter that ends while its window shows how its program ended, ends the
// window's terminal XTERM when a key is pressed in TERMINAL (or ends itself
// when the window closes), as the starter would have.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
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
} // namespace

int main(int argc, char **argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::printf("usage: orxconsole FIFO\n"
                "       orxconsole --close-on-key TERMINAL XTERM\n"
                "Run by a console window (xterm -e): writes the window's terminal device to\n"
                "FIFO, gives the terminal up to the program started on it, and lives until\n"
                "the window closes. With --close-on-key: ends the terminal XTERM when a key\n"
                "is pressed in TERMINAL, for a starter that ended before the window closed.\n");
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
  const char *terminal = ::ttyname(STDIN_FILENO);
  if (terminal == nullptr) {
    std::perror("orxconsole: standard input is no terminal");
    return 1;
  }
  const std::string line = std::string(terminal) + "\n";
  // Giving up the terminal hangs up this process's group: it is ignored
  // meanwhile, and the window's close (a hang-up from xterm) ends it later.
  ::signal(SIGHUP, SIG_IGN);
  ::ioctl(STDIN_FILENO, TIOCNOTTY);
  const int fifo = ::open(argv[1], O_WRONLY | O_CLOEXEC);
  if (fifo < 0) {
    std::perror("orxconsole: the starter's FIFO");
    return 1;
  }
  const bool told = ::write(fifo, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  ::close(fifo);
  if (!told)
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
