/* The stack probes: how each moves esp, what it keeps, and that pages are
   touched from the top down (the first page met in a protected range is its
   highest one). Prints what failed and exits 1. */
#define _GNU_SOURCE
#include <pthread.h>
#include <setjmp.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

static int bad;

static void expect(const char *what, uint32_t got, uint32_t want) {
  if (got == want)
    return;
  printf("FAIL %s: %#x, wanted %#x\n", what, got, want);
  bad = 1;
}

/* Calls a probe with SIZE pushed; answers esp before the push and after the
   call, and what ecx and edx held after it (the answer is reached through
   edi, which does not move with esp). */
struct Call {
  uint32_t before, after, ecx, edx;
};

#define PROBE_CALL(function, routine)                                                              \
  static struct Call function(uint32_t size) {                                                     \
    struct Call c;                                                                                 \
    __asm__ volatile("movl %%esp, 0(%1)\n\t"                                                       \
                     "movl $0x11111111, %%ecx\n\t"                                                 \
                     "movl $0x22222222, %%edx\n\t"                                                 \
                     "pushl %0\n\t"                                                                \
                     "call " routine "\n\t"                                                        \
                     "movl %%esp, 4(%1)\n\t"                                                       \
                     "movl %%ecx, 8(%1)\n\t"                                                       \
                     "movl %%edx, 12(%1)\n\t"                                                      \
                     "movl 0(%1), %%esp"                                                           \
                     :                                                                             \
                     : "S"(size), "D"(&c)                                                          \
                     : "eax", "ecx", "edx", "memory");                                             \
    return c;                                                                                      \
  }
PROBE_CALL(probe1, "__stackprobe1")
PROBE_CALL(probe2, "__stackprobe2")

enum { kPage = 4096, kPages = 32, kGuard = 8 };
static sigjmp_buf back;
static volatile uintptr_t fault_at;

static void on_fault(int sig, siginfo_t *info, void *context) {
  (void)sig;
  (void)context;
  fault_at = (uintptr_t)info->si_addr;
  siglongjmp(back, 1);
}

static unsigned char *region;

/* One probe from DEPTH pages further down the stack, reaching 64 bytes above
   the stack's lowest address: answers the address it faulted at, 0 for none. */
static uintptr_t __attribute__((noinline)) fault_of(int which, int depth) {
  volatile char *pad = __builtin_alloca(depth * kPage + 16);
  pad[0] = 0;
  fault_at = 0;
  if (sigsetjmp(back, 1) == 0) {
    uint32_t size = (uint32_t)((uintptr_t)pad - (uintptr_t)region) - 64;
    if (which == 1)
      probe1(size);
    else
      probe2(size);
  }
  return fault_at;
}

/* Runs on a stack whose lowest kGuard pages are protected: a probe reaching
   into them faults on the highest, from wherever it starts (a probe that
   skipped pages would miss it from some). */
static void *on_small_stack(void *unused) {
  (void)unused;
  uintptr_t guard_top = (uintptr_t)region + kGuard * kPage;
  for (int which = 1; which <= 2; ++which)
    for (int depth = 0; depth < 4; ++depth) {
      char what[80];
      snprintf(what, sizeof what, "__stackprobe%d from %d pages down, first page touched", which,
               depth);
      expect(what, (uint32_t)(fault_of(which, depth) / kPage), (uint32_t)(guard_top / kPage - 1));
    }
  return NULL;
}

int main(void) {
  static const uint32_t sizes[] = {0, 4, 2052, 4096, 10000, 65536};
  for (unsigned i = 0; i < sizeof sizes / sizeof sizes[0]; ++i) {
    uint32_t n = sizes[i];
    struct Call c = probe1(n);
    expect("__stackprobe1 esp", c.before - c.after, n);
    expect("__stackprobe1 ecx", c.ecx, 0x11111111);
    expect("__stackprobe1 edx", c.edx, 0x22222222);
    c = probe2(n);
    expect("__stackprobe2 esp", c.before - c.after, 0);
    expect("__stackprobe2 ecx", c.ecx, 0x11111111);
    expect("__stackprobe2 edx", c.edx, 0x22222222);
  }

  struct sigaction sa;
  memset(&sa, 0, sizeof sa);
  sa.sa_sigaction = on_fault;
  sa.sa_flags = SA_SIGINFO | SA_NODEFER;
  sigaction(SIGSEGV, &sa, NULL);
  region = mmap(NULL, kPages * kPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (region == MAP_FAILED || mprotect(region, kGuard * kPage, PROT_NONE) != 0) {
    printf("FAIL no stack region\n");
    return 1;
  }
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstack(&attr, region, kPages * kPage);
  pthread_t t;
  if (pthread_create(&t, &attr, on_small_stack, NULL) != 0) {
    printf("FAIL no thread\n");
    return 1;
  }
  pthread_join(t, NULL);
  printf("%s\n", bad ? "wrong" : "right");
  return bad;
}
