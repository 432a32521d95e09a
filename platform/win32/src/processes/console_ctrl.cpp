// Console control handlers: signals taken by a watcher thread with sigwait.
#include "win32/console.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <mutex>
#include <pthread.h>
#include <unistd.h>
#include <vector>

namespace {

struct CtrlState {
  std::mutex lock;
  std::vector<PHANDLER_ROUTINE> routines;
  bool started = false;
};

CtrlState &ctrl_state() {
  static CtrlState *s = new CtrlState; // the watcher uses it until the process ends
  return *s;
}

bool ignored(int signo) {
  struct sigaction now {};
  return ::sigaction(signo, nullptr, &now) == 0 && (now.sa_flags & SA_SIGINFO) == 0 &&
         now.sa_handler == SIG_IGN;
}

// The signals the watcher takes: those not ignored when it starts. One ignored then (nohup,
// a background job) stays ignored: blocked, it would be kept for sigwait, not dropped.
sigset_t ctrl_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signo : {SIGINT, SIGQUIT, SIGHUP, SIGTERM})
    if (!ignored(signo))
      sigaddset(&set, signo);
  return set;
}

// Taken once, when the watcher starts, and kept for it.
sigset_t watched;

DWORD event_of(int signo) {
  switch (signo) {
  case SIGINT:
    return CTRL_C_EVENT;
  case SIGQUIT:
    return CTRL_BREAK_EVENT;
  case SIGHUP:
    return CTRL_CLOSE_EVENT;
  default:
    return CTRL_SHUTDOWN_EVENT;
  }
}

void *watcher(void *) {
  const sigset_t set = watched;
  for (;;) {
    int signo = 0;
    if (sigwait(&set, &signo) != 0)
      continue;
    std::vector<PHANDLER_ROUTINE> routines;
    {
      std::lock_guard guard(ctrl_state().lock);
      routines = ctrl_state().routines;
    }
    bool handled = false;
    for (auto it = routines.rbegin(); it != routines.rend() && !handled; ++it)
      handled = (*it)(event_of(signo)) != FALSE;
    if (!handled)
      _exit(128 + signo);
  }
  return nullptr;
}

} // namespace

extern "C" BOOL WINAPI SetConsoleCtrlHandler(PHANDLER_ROUTINE routine, BOOL add) {
  CtrlState &s = ctrl_state();
  std::lock_guard guard(s.lock);
  if (routine == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!add) {
    auto it = std::find(s.routines.rbegin(), s.routines.rend(), routine);
    if (it == s.routines.rend()) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    s.routines.erase(std::next(it).base());
    return TRUE;
  }
  if (!s.started) {
    watched = ctrl_signals();
    if (pthread_sigmask(SIG_BLOCK, &watched, nullptr) != 0) {
      SetLastError(ERROR_INVALID_FUNCTION);
      return FALSE;
    }
    pthread_t thread;
    if (pthread_create(&thread, nullptr, watcher, nullptr) != 0) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return FALSE;
    }
    pthread_detach(thread);
    s.started = true;
  }
  s.routines.push_back(routine);
  return TRUE;
}

extern "C" BOOL WINAPI GenerateConsoleCtrlEvent(DWORD event, DWORD group) {
  int signo = 0;
  switch (event) {
  case CTRL_C_EVENT:
    signo = SIGINT;
    break;
  case CTRL_BREAK_EVENT:
    signo = SIGQUIT;
    break;
  case CTRL_CLOSE_EVENT:
    signo = SIGHUP;
    break;
  case CTRL_LOGOFF_EVENT:
  case CTRL_SHUTDOWN_EVENT:
    signo = SIGTERM;
    break;
  default:
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (::kill(-static_cast<pid_t>(group), signo) != 0) {
    SetLastError(errno == ESRCH ? ERROR_INVALID_HANDLE : ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return TRUE;
}
