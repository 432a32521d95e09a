// The sort's signal traps.
//
// An interrupt, a quit, termination, hang-up or a closed pipe stops the sorts in progress: the
// handler only marks them and wakes their waits (a FIFO, a pipe, a terminal), and each sort winds
// down as after an error, removing its work files and its unfinished output, and returns 255 with
// message 42; a sort whose output is already complete and being put in place is not stopped; when
// the output's reader went away (a write to a closed pipe raised SIGPIPE, or failed with EPIPE) the
// message is left out, as no one reads it. A fault (illegal instruction, segment violation, abort,
// floating-point error) cannot be wound down: the handler removes the work files and the unfinished
// outputs itself, with calls that are safe in a handler, reports message 42 and ends the process
// with 255. A stop signal that was ignored when the traps were put in place (nohup, a background
// job) stays ignored, as the caller set it.
#include "engine.h"

#include "outfile.hpp"
#include "stop.hpp"

#include <array>
#include <atomic>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/syscall.h>
#include <unistd.h>

namespace vlqn {
namespace {

constexpr int kStopSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE};
constexpr int kFaultSignals[] = {SIGILL, SIGSEGV, SIGABRT, SIGFPE};
constexpr size_t kSignalCount = std::size(kStopSignals) + std::size(kFaultSignals);
constexpr size_t kSorts = 512;

std::array<std::atomic<SortContext *>, kSorts> trapped_sorts{};
std::mutex install_lock;
int installed = 0;
std::atomic<bool> traps_in_place{false};
struct sigaction saved[kSignalCount];

int allSignals(size_t k) {
  return k < std::size(kStopSignals) ? kStopSignals[k] : kFaultSignals[k - std::size(kStopSignals)];
}

// Hands a signal that no sort takes on to what was there before the traps.
void passOn(int signal) {
  for (size_t k = 0; k < kSignalCount; ++k) {
    if (allSignals(k) != signal)
      continue;
    const struct sigaction &before = saved[k];
    if ((before.sa_flags & SA_SIGINFO) == 0 && before.sa_handler == SIG_IGN)
      return;
    if ((before.sa_flags & SA_SIGINFO) == 0 && before.sa_handler != SIG_DFL) {
      before.sa_handler(signal);
      return;
    }
    ::signal(signal, SIG_DFL);
    ::raise(signal);
    return;
  }
}

// Marks the sort stopped, unless it already stopped reporting (its first error stands) or its
// output is complete and being put in place (the sort then ends as it would have).
bool markTrapped(SortContext *context, int signal, bool reader_gone = false) {
  if (!context->reporting.load())
    return false;
  int open = 0;
  if (!context->ending.compare_exchange_strong(open, 1) && open != 1)
    return false;
  context->reader_gone.store(reader_gone);
  context->trapped_signal.store(signal);
  context->reporting.store(false);
  context->cancelled.store(true);
  return true;
}

void stopSorts(int signal, bool reader_gone) {
  int saved_errno = errno;
  bool taken = false;
  for (auto &slot : trapped_sorts) {
    SortContext *context = slot.load();
    if (context != nullptr) {
      markTrapped(context, signal, reader_gone);
      taken = true;
    }
  }
  if (!taken)
    passOn(signal);
  else
    orx::wake_waits(); // a sort waiting on a FIFO or a pipe sees the mark now
  errno = saved_errno;
}

void stopTrap(int signal, siginfo_t *info, void *) {
  // The system raises SIGPIPE for a write to a pipe with no reader as if the process sent it
  // itself; one sent by another process is an unexpected signal like the others.
  const bool reader_gone = signal == SIGPIPE && info != nullptr && info->si_code == SI_USER &&
                           info->si_pid == ::getpid();
  stopSorts(signal, reader_gone);
}

// Removes the files of directory DIR and DIR itself, with system calls only.
void removeDirectory(const char *dir) {
  int fd = ::open(dir, O_RDONLY | O_DIRECTORY);
  if (fd < 0)
    return;
  alignas(8) char buffer[4096];
  for (;;) {
    long n = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer);
    if (n <= 0)
      break;
    for (long at = 0; at < n;) {
      // struct linux_dirent64: inode, offset, record length, type, name.
      unsigned short length;
      std::memcpy(&length, buffer + at + 16, sizeof length);
      const char *name = buffer + at + 19;
      if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0)
        ::unlinkat(fd, name, 0);
      at += length;
    }
  }
  ::close(fd);
  ::rmdir(dir);
}

void endProcess(int signal) {
  orx::remove_pending_outputs(); // the process ends: no output of it is finished
  for (auto &slot : trapped_sorts) {
    SortContext *context = slot.load();
    if (context == nullptr || !markTrapped(context, signal))
      continue;
    for (size_t k = 0; k < context->work.sort_dirs.size(); ++k)
      if (context->work.sort_dir_made[k])
        removeDirectory(context->work.sort_dirs[k].c_str());
    const char *message = signal == SIGFPE ? context->trap_floating_message : context->trap_message;
    if (context->trap_message_handle >= 0)
      (void)!::write(context->trap_message_handle, message, std::strlen(message));
  }
  ::_exit(255);
}

void faultTrap(int signal) { endProcess(signal); }

void floatingPointTrap(int signal) {
  resumeFloatingSum();
  endProcess(signal);
}

} // namespace

void stopOnBrokenPipe(SortContext &context) { markTrapped(&context, SIGPIPE, true); }

bool floatingTrapInstalled() { return traps_in_place.load(std::memory_order_relaxed); }

void installTraps(SortContext &context) {
  if (context.slot < 0 || static_cast<size_t>(context.slot) >= kSorts || context.traps_installed)
    return;
  prepareTrapMessage(context);
  std::lock_guard<std::mutex> hold(install_lock);
  trapped_sorts[static_cast<size_t>(context.slot)].store(&context);
  context.traps_installed = true;
  if (installed++ > 0)
    return;
  for (size_t k = 0; k < kSignalCount; ++k) {
    bool stop = k < std::size(kStopSignals);
    if (stop && ::sigaction(allSignals(k), nullptr, &saved[k]) == 0 &&
        (saved[k].sa_flags & SA_SIGINFO) == 0 && saved[k].sa_handler == SIG_IGN)
      continue; // left as it is, and as it is restored
    struct sigaction action {};
    bool floating = allSignals(k) == SIGFPE;
    if (stop)
      action.sa_sigaction = stopTrap;
    else
      action.sa_handler = floating ? floatingPointTrap : faultTrap;
    sigemptyset(&action.sa_mask);
    // The floating-point trap stays for the next sum.
    action.sa_flags = stop ? SA_RESTART | SA_SIGINFO : floating ? 0 : SA_RESETHAND;
    ::sigaction(allSignals(k), &action, &saved[k]);
  }
  traps_in_place.store(true);
}

void restoreTraps(SortContext &context) {
  if (!context.traps_installed)
    return;
  std::lock_guard<std::mutex> hold(install_lock);
  trapped_sorts[static_cast<size_t>(context.slot)].store(nullptr);
  context.traps_installed = false;
  if (--installed > 0)
    return;
  traps_in_place.store(false);
  for (size_t k = 0; k < kSignalCount; ++k)
    ::sigaction(allSignals(k), &saved[k], nullptr);
}

} // namespace vlqn
