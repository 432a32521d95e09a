// Processor faults: SIGSEGV, SIGBUS, SIGFPE, SIGILL on an alternate stack.
#include "win32/console.h"

#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <pthread.h>
#include <ucontext.h>

namespace {

std::atomic<OrxFaultCallback> g_callback{nullptr};
uintptr_t g_stack_low = 0;   // lowest address of the installing thread's stack
uintptr_t g_guard_bytes = 0; // region below it that counts as overflow
void *g_alt_stack = nullptr;

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};

bool is_stack_overflow(const siginfo_t *info, const void *context) {
  if (info->si_signo != SIGSEGV && info->si_signo != SIGBUS)
    return false;
  auto addr = reinterpret_cast<uintptr_t>(info->si_addr);
  if (g_stack_low != 0 && addr + g_guard_bytes >= g_stack_low && addr < g_stack_low + 65536)
    return true;
#if defined(__x86_64__)
  // A fault just below the interrupted stack pointer is a frame that did not fit.
  auto *uc = static_cast<const ucontext_t *>(context);
  auto sp = static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RSP]);
  return addr < sp && sp - addr < 65536;
#else
  (void)context;
  return false;
#endif
}

void on_fault(int signo, siginfo_t *info, void *context) {
  OrxFaultCallback callback = g_callback.load();
  if (callback == nullptr) {
    signal(signo, SIG_DFL);
    raise(signo);
    return;
  }
  callback(is_stack_overflow(info, context) ? ORX_FAULT_STACK_OVERFLOW : ORX_FAULT_PROCESSOR);
  _exit(128 + signo); // the callback must not return
}

void note_stack() {
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) != 0)
    return;
  void *addr = nullptr;
  size_t size = 0, guard = 0;
  pthread_attr_getstack(&attr, &addr, &size);
  pthread_attr_getguardsize(&attr, &guard);
  pthread_attr_destroy(&attr);
  g_stack_low = reinterpret_cast<uintptr_t>(addr);
  // The main thread's guard gap is set by the kernel (1 MB by default).
  g_guard_bytes = guard > (1u << 20) ? guard : (1u << 20);
}

} // namespace

extern "C" BOOL WINAPI OrxSetFaultHandler(OrxFaultCallback callback) {
  if (callback == nullptr) {
    g_callback.store(nullptr);
    for (int signo : kSignals)
      signal(signo, SIG_DFL);
    return TRUE;
  }
  if (g_alt_stack == nullptr) {
    size_t size = 1u << 16;
    g_alt_stack = std::malloc(size); // kept for the life of the process
    if (g_alt_stack == nullptr) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return FALSE;
    }
    stack_t ss{};
    ss.ss_sp = g_alt_stack;
    ss.ss_size = size;
    if (sigaltstack(&ss, nullptr) != 0) {
      SetLastError(ERROR_INVALID_FUNCTION);
      return FALSE;
    }
  }
  note_stack();
  g_callback.store(callback);
  struct sigaction sa {};
  sa.sa_sigaction = on_fault;
  sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&sa.sa_mask);
  for (int signo : kSignals)
    sigaction(signo, &sa, nullptr);
  return TRUE;
}
