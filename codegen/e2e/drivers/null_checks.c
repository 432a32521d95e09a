/* Null and subscript checks calling error routines that never return (they
   jump back here): which one ran, if any, must be what C computes. */
#include <setjmp.h>
#include <stdio.h>

int *p;
unsigned i, bound = 9;
int passed;
void nullchk(void);
void both(void);

static jmp_buf back;

void chk_null(void) { longjmp(back, 1); }
void chk_bound(void) { longjmp(back, 2); }

/* 0 when the procedure ran to its end, else the error routine's number. */
static int run(void (*procedure)(void)) {
  int before = passed;
  int failed = setjmp(back);
  if (failed == 0) {
    procedure();
    return passed == before + 1 ? 0 : -1;
  }
  return passed == before ? failed : -1;
}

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
      want = i > bound ? 2 : p == 0 ? 1 : 0;
      printf("both(%d, %s) = %d\n", (int)i, p ? "&target" : "null", got);
      if (got != want) {
        printf("MISMATCH both: %d, C gives %d\n", got, want);
        bad = 1;
      }
    }
  }
  return bad;
}
