/* The null checks' driver, with the fault of a probe read of a null pointer
   taken as the null check's error routine. */
#include "null_checks.c"

#include <signal.h>
#include <string.h>

static void on_fault(int sig) {
  (void)sig;
  longjmp(back, 1);
}

__attribute__((constructor)) static void install(void) {
  struct sigaction sa;
  memset(&sa, 0, sizeof sa);
  sa.sa_handler = on_fault;
  sa.sa_flags = SA_NODEFER; /* left by longjmp: the next fault must be caught too */
  sigaction(SIGSEGV, &sa, 0);
}
