#include "start_signals.h"

namespace win32 {

namespace {

sigset_t taken_at_start() {
  sigset_t set;
  sigemptyset(&set);
  for (int signo = 1; signo < NSIG; ++signo) {
    struct sigaction now {};
    if (signo != SIGCHLD && ::sigaction(signo, nullptr, &now) == 0 &&
        (now.sa_flags & SA_SIGINFO) == 0 && now.sa_handler == SIG_IGN)
      sigaddset(&set, signo);
  }
  return set;
}

// Made when the library loads, before the program's own code can change a signal's action.
const sigset_t ignored_at_start = taken_at_start();

} // namespace

const sigset_t &signals_ignored_at_start() { return ignored_at_start; }

} // namespace win32
