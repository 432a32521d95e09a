/* Divisions guarded by division checks: the quotient and remainder C
   computes, and a zero divisor's fault taken as the check's outcome (the
   error routine must not run: the division itself faults). */
#include <signal.h>
#include <stdio.h>
#include <string.h>

#include "error_jumps.h"

int x, d, q, passed;
void quot(void);
void rem(void);
void chk_div(void) { longjmp(back, 2); }

static void on_fault(int sig) {
  (void)sig;
  longjmp(back, 1);
}

int main(void) {
  struct sigaction sa;
  memset(&sa, 0, sizeof sa);
  sa.sa_handler = on_fault;
  sa.sa_flags = SA_NODEFER; /* left by longjmp: the next fault must be caught too */
  sigaction(SIGFPE, &sa, 0);
  static const int values[] = {0, 1, -1, 7, -7, 100, 2147483647};
  int bad = 0;
  for (unsigned i = 0; i < sizeof values / sizeof values[0]; ++i)
    for (unsigned j = 0; j < sizeof values / sizeof values[0]; ++j) {
      x = values[i];
      d = values[j];
      for (int k = 0; k < 2; ++k) {
        q = 12345;
        int got = run(k ? rem : quot);
        int want_q = d == 0 ? 12345 : k ? x % d : x / d;
        int want = d == 0 ? 1 : 0;
        if (got != want || q != want_q) {
          printf("MISMATCH %s(%d, %d): %d %d, C gives %d %d\n", k ? "rem" : "quot", x, d, got, q,
                 want, want_q);
          bad = 1;
        }
      }
    }
  printf("%s\n", bad ? "wrong" : "right");
  return bad;
}
