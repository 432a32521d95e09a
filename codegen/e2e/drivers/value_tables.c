/* Selects that store constants against C switch statements: each select
   over a sweep of selector values near and past its cases; every variable a
   select may change, and the returned value where there is one, must be what
   C gives. */
#include <stdio.h>

/* Runs every entry of the SELECTS list twice from equal starting values, once as name() on these
   globals and once as c_name() on a struct state holding the same variables. Afterwards all six
   variables are compared, so a store to the wrong one is caught as well as a wrong constant.
   SELECTS is expanded with DECLARE for the prototypes and then with RUN for the loops. */
unsigned x;
int sx;
int r;
int s2;
short h;
signed char c;

#include "twin.h"

#define DECLARE(name, sel, returns) int name(void);
SELECTS(DECLARE)

static int bad = 0;

/* Taking long long lets the unsigned x and the signed variables share one function with their
   values intact: an x of 0xFFFFFFFF is compared as 4294967295, not as -1. */
static void check(const char *name, const char *what, long long v, long long got, long long want) {
  printf("%s(%lld) %s = %lld\n", name, v, what, got);
  if (got != want) {
    printf("MISMATCH %s(%lld) %s: C gives %lld\n", name, v, what, want);
    bad = 1;
  }
}

int main(void) {
  /* The last two entries lie on either side of the 32-bit sign boundary, and the LL suffix keeps
     the second positive here. */
  static const long long around[] = {
      -5, -4, -3, -2,  -1,           0,           1,  2,  3,  4,  5,  6,
      7,  8,  9,  10,  11,           12,          13, 14, 15, 16, 17, 18,
      19, 20, 99, 256, 0x7fffffffLL, 0x80000000LL};
  const int n = sizeof around / sizeof around[0];
/* The parameter sel names the member that receives the selector, and the cast narrows it to that
   member's type, so a 32-bit signed one takes 0x80000000 as -2147483648. Messages still show the
   value from the table. The globals must be copied from want before c_name runs, since it gets a
   pointer to want and the checks read its results there. */
#define RUN(name, sel, returns)                                                                    \
  for (int i = 0; i < n; ++i) {                                                                    \
    struct state want = {0, 0, -1, -1, -1, -1};                                                    \
    want.sel = (__typeof__(want.sel))around[i];                                                    \
    x = want.x;                                                                                    \
    sx = want.sx;                                                                                  \
    r = want.r;                                                                                    \
    s2 = want.s2;                                                                                  \
    h = want.h;                                                                                    \
    c = want.c;                                                                                    \
    int got = name();                                                                              \
    int expect = c_##name(&want);                                                                  \
    check(#name, "x", around[i], x, want.x);                                                       \
    check(#name, "sx", around[i], sx, want.sx);                                                    \
    check(#name, "r", around[i], r, want.r);                                                       \
    check(#name, "s2", around[i], s2, want.s2);                                                    \
    check(#name, "h", around[i], h, want.h);                                                       \
    check(#name, "c", around[i], c, want.c);                                                       \
    if (returns)                                                                                   \
      check(#name, "result", around[i], got, expect);                                              \
  }
  /* Expands to one loop per entry; i and want are local to each loop, so the repeated names do not
     clash. */
  SELECTS(RUN)
  return bad;
}
