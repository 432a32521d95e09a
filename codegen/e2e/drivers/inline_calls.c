/* run() nests calls of small procedures of its unit; the totals, the bump
   counter and the recursive sum must be those of the same code in C. */
#include <stdio.h>

int bumps, total;
int run(int n);
int clampv(int v, int lo);
int rsum(int n);

static int c_sq(int x) { return x < 1 ? 0 : x * x; }
static int c_clampv(int v, int lo) { return v < lo ? lo : v - lo; }
static int c_rsum(int n) { return n <= 0 ? 0 : n + c_rsum(n - 1); }

int main(void) {
  int bad = 0;
  for (int n = 0; n < 40; n += 7) {
    int c_total = total, c_bumps = bumps;
    for (int i = 0; i < n; ++i) {
      int t = c_sq(c_clampv(i, 3));
      int u = c_clampv(c_sq(i), t);
      c_total += t + u + u * t;
      ++c_bumps;
    }
    int want = c_total + c_rsum(n);
    int got = run(n);
    printf("run(%d) = %d, total %d, bumps %d\n", n, got, total, bumps);
    if (got != want || total != c_total || bumps != c_bumps) {
      printf("MISMATCH: C gives %d, total %d, bumps %d\n", want, c_total, c_bumps);
      bad = 1;
    }
  }
  for (int v = -3; v < 6; ++v)
    if (clampv(v, 2) != c_clampv(v, 2) || rsum(v) != c_rsum(v)) {
      printf("MISMATCH: clampv(%d, 2) = %d, rsum(%d) = %d\n", v, clampv(v, 2), v, rsum(v));
      bad = 1;
    }
  return bad;
}
