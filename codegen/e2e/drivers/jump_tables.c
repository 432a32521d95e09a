/* Jump tables against C switch statements: each select over a sweep of
   selector values near and past its cases; the multiway branches over
   indexes below, inside and above their tables. */
#include <stdio.h>

/* SELECTS is expanded twice, once to declare the procedures and once to run each over the values
   in around, comparing r with the C function of the same name prefixed by c_. The two multiway
   branches then go through the same values against c_mw. */
unsigned x;
unsigned short y;
int r;

#include "twin.h"

#define DECLARE(name, sel) void name(void);
SELECTS(DECLARE)
void mw1(void);
void mw2(void);

static int bad = 0;

static void check(const char *name, long long v, int got, int want) {
  printf("%s(%lld) = %d\n", name, v, got);
  if (got != want) {
    printf("MISMATCH %s(%lld): C gives %d\n", name, v, want);
    bad = 1;
  }
}

/* Index 2 has no case and gives 99, like everything above 3. The parameter is unsigned, so -1
   arrives as 0xffffffff and also lands there. */
static int c_mw(unsigned v) {
  switch (v) {
  case 0:
  case 1:
    return 1;
  case 3:
    return 2;
  default:
    return 99;
  }
}

int main(void) {
  static const long long around[] = {
      0,           1,   2,    3,    4,     5,           6,         7,   8,   9,    10,
      11,          12,  13,   14,   15,    16,          17,        18,  19,  20,   21,
      25,          99,  100,  103,  107,   108,         200,       299, 300, 303,  306,
      307,         999, 1000, 1001, 65535, 65536 + 300, 65536 + 3, -1,  -5,  -300, 0x7fffffffLL,
      0x80000000LL};
  const int n = sizeof around / sizeof around[0];
/* The cast narrows the value to the selector's own type, and the C twin reads the selector back,
   so both sides decide on the same number: 65536 + 300 becomes 300 in an unsigned short. The
   printed argument is the value before narrowing. */
#define RUN(name, sel)                                                                             \
  for (int i = 0; i < n; ++i) {                                                                    \
    sel = (__typeof__(sel))around[i];                                                              \
    r = -1;                                                                                        \
    name();                                                                                        \
    check(#name, around[i], r, c_##name(sel));                                                     \
  }
  SELECTS(RUN)
  void (*mw[2])(void) = {mw1, mw2};
  for (int k = 0; k < 2; ++k)
    for (int i = 0; i < n; ++i) {
      x = (unsigned)around[i];
      /* No case of c_mw gives -1, so a branch that stores nothing is reported. */
      r = -1;
      mw[k]();
      check(k == 0 ? "mw1" : "mw2", around[i], r, c_mw(x));
    }
  return bad;
}
