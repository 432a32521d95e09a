/* Null and subscript checks calling error routines that never return (they
   jump back here): which one ran, if any, must be what C computes. */
#include <setjmp.h>
#include <stdio.h>

#include "error_jumps.h"

/* main sets p, i and j, has run() call one procedure and compares the answer with the expected
   code: 1 from chk_null, 2 from chk_bound, 0 when neither ran. */
int *p;
unsigned i, j, bound = 9;
int passed;
void nullchk(void);
void both(void);
void two(void);

/* The two codes must differ from each other and from 0, which main expects when no check fires. */
void chk_null(void) { longjmp(back, 1); }
void chk_bound(void) { longjmp(back, 2); }

int main(void) {
  static int target;
  int *const pointers[2] = {0, &target};
  static const unsigned indexes[] = {(unsigned)-1, 0, 1, 8, 9, 10, 0x80000000u};
  int bad = 0;
  for (int k = 0; k < 2; ++k) {
    p = pointers[k];
    int got = run(nullchk), want = p == 0 ? 1 : 0;
    printf("nullchk(%s) = %d\n", p ? "&target" : "null", got);
    if (got != want) {
      printf("MISMATCH nullchk: %d, C gives %d\n", got, want);
      bad = 1;
    }
    for (unsigned n = 0; n < sizeof indexes / sizeof indexes[0]; ++n) {
      i = indexes[n];
      got = run(both);
      /* The subscript check outranks the null check: i = 10 with a null p must give 2, not 1.
         Compared unsigned, (unsigned)-1 is above 9 too, while 9 itself passes. */
      want = i > bound ? 2 : p == 0 ? 1 : 0;
      printf("both(%d, %s) = %d\n", (int)i, p ? "&target" : "null", got);
      if (got != want) {
        printf("MISMATCH both: %d, C gives %d\n", got, want);
        bad = 1;
      }
      for (unsigned m = 0; m < sizeof indexes / sizeof indexes[0]; ++m) {
        j = indexes[m];
        got = run(two);
        want = i > bound || j > bound ? 2 : 0;
        if (got != want) {
          printf("MISMATCH two(%d, %d): %d, C gives %d\n", (int)i, (int)j, got, want);
          bad = 1;
        }
      }
    }
  }
  return bad;
}
