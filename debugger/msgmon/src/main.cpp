// msgmon: watches the window messages of a chosen process. It takes no
// command-line arguments: --help tells so, and any other is refused.
#include "monitor_program.hpp"

#include <windows.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace {
const char kUsage[] = "usage: msgmon   watches the window messages of a process chosen in its "
                      "window\n";

std::atomic<DWORD> mainThread{0};
std::atomic<int> endingSignal{0};

// TERM, INT and HUP (kill, Ctrl+C, a terminal's close) end the message loop, so that the
// monitor ends as the close of its window ends it: its shared memory goes with it.
BOOL WINAPI endMonitor(DWORD event) {
  int signo = SIGTERM;
  if (event == CTRL_C_EVENT)
    signo = SIGINT;
  else if (event == CTRL_BREAK_EVENT)
    signo = SIGQUIT;
  else if (event == CTRL_CLOSE_EVENT)
    signo = SIGHUP;
  endingSignal.store(signo);
  PostThreadMessageA(mainThread.load(), WM_QUIT, 0, 0);
  return TRUE;
}
} // namespace

int main(int argc, char **argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc > 1) {
    std::fprintf(stderr, "msgmon: unexpected argument %s\n", argv[1]);
    std::fputs(kUsage, stderr);
    return 2;
  }
  // The thread's queue first, so that a signal that comes while the monitor starts is kept
  // for its loop; the handler before any other thread starts.
  MSG none;
  PeekMessageA(&none, nullptr, 0, 0, PM_NOREMOVE);
  mainThread.store(GetCurrentThreadId());
  SetConsoleCtrlHandler(endMonitor, TRUE);
  const int status = runMonitor();
  // A shell's status for a signal.
  if (const int signo = endingSignal.load(); signo != 0)
    return 128 + signo;
  return status;
}
