/* Bound checks of generated code: the error routines never return (they
   jump back here), and which one ran, if any, must be what C computes. */
#include <setjmp.h>
#include <stdio.h>

#include "error_jumps.h"

unsigned i, lo, hi;
int passed;
void upper(void);
void lower(void);
void both(void);

void chk_error(void) { longjmp(back, 1); }
void chk_error2(void) { longjmp(back, 2); }

int main(void) {
  static const unsigned values[] = {0,  1,  9,          10,         11,        19,
                                    20, 21, 0x7fffffff, 0x80000000, 0xffffffff};
  const int n = sizeof values / sizeof values[0];
  int bad = 0, failures = 0;
  lo = 10;
  hi = 20;
  for (int k = 0; k < n; ++k) {
    i = values[k];
    int want[3] = {i > hi, i < lo, i < lo ? 1 : i > hi ? 2 : 0};
    int got[3] = {run(upper), run(lower), run(both)};
    for (int p = 0; p < 3; ++p) {
      failures += got[p] > 0;
      if (got[p] != want[p]) {
        printf("MISMATCH procedure %d, index %u: %d, C %d\n", p, i, got[p], want[p]);
        bad = 1;
      }
    }
  }
  printf("%d failed checks, %d passed\n", failures, passed);
  return bad;
}
