/* Nested procedures of generated code against the same recursion in C,
   where the enclosing procedure's parameter and local are globals. */
#include <stdio.h>

int outer(int n);

static int tn, tv;
static int tmid(int m);
static int tdeep(int m) {
  tv = tv * 2;
  return tmid(m - 1) + m;
}
static int tmid(int m) {
  tv += m;
  if (m > 0)
    return tdeep(m) + 1;
  tn = tn + 5;
  return tn;
}
static int touter(int n) {
  tn = n;
  tv = 0;
  int r = tmid(n);
  return r * 1000 + tv + tn;
}

int main(void) {
  int bad = 0;
  for (int n = -2; n <= 20; ++n) {
    int got = outer(n), want = touter(n);
    printf("outer(%d) = %d\n", n, got);
    if (got != want) {
      printf("MISMATCH outer(%d): C gives %d\n", n, want);
      bad = 1;
    }
  }
  return bad;
}
