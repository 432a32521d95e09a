/* Relations as values and values as conditions against C, over every pair
   of the values INT_MIN, -1, 0, 1 and INT_MAX, signed and unsigned. */
#include <limits.h>
#include <stdio.h>

/* Feeds the same bit patterns to signed and unsigned procedures and compares each result with the
   C expression written beside the call. The signedness matters: -1 < 0 holds for int, but not once
   both are unsigned. */
int rel(int a, int b, int c, int d);
int relu(unsigned a, unsigned b, unsigned c, unsigned d);
int nx(int x);
int nxu(unsigned x);
int ifx(int x);
int ifxu(unsigned x);

static const int values[5] = {INT_MIN, -1, 0, 1, INT_MAX};
static int bad = 0;

static void check(const char *what, int a, int b, int got, int want) {
  if (got != want) {
    printf("MISMATCH %s(%d, %d): %d, C gives %d\n", what, a, b, got, want);
    bad = 1;
  }
}

int main(void) {
  int checked = 0;
  for (int i = 0; i < 625; ++i) {
    /* The digits of i in base 5 select the four operands, and 625 is 5 to the fourth. For i = 7, a
       is 0, b is -1, and c and d are INT_MIN. */
    int a = values[i % 5], b = values[i / 5 % 5], c = values[i / 25 % 5], d = values[i / 125];
    check("rel", a, b, rel(a, b, c, d), (a < b) + (c == d));
    unsigned ua = (unsigned)a, ub = (unsigned)b, uc = (unsigned)c, ud = (unsigned)d;
    check("relu", a, b, relu(ua, ub, uc, ud), (ua < ub) + (uc == ud));
    checked += 2;
  }
  for (int i = 0; i < 5; ++i) {
    int x = values[i];
    check("nx", x, 0, nx(x), !x);
    check("nxu", x, 0, nxu((unsigned)x), !(unsigned)x);
    check("ifx", x, 0, ifx(x), x ? 7 : 3);
    check("ifxu", x, 0, ifxu((unsigned)x), (unsigned)x ? 7 : 3);
    checked += 4;
  }
  printf("%d results checked\n", checked);
  return bad;
}
