/* Self-calling procedures against the same functions in C, over tables of
   arguments. */
#include <stdio.h>

/* Calls each procedure and its recursive C twin with the same arguments and passes both results to
   check, which prints every result and records a difference in bad, the exit status. The zero
   entries in the tables reach the base cases without any self-call. */
int swapsub(int a, int b, int n);
int gcd(int a, int b);
int sumto(int n, int acc);
int fact(int n);

/* Each step exchanges a and b, so the parity of n decides the sign: (7, 3, 2) gives 4 but (7, 3,
   1) gives -4. Arguments overwritten one after the other, without a temporary, would show here. */
static int c_swapsub(int a, int b, int n) { return n == 0 ? a - b : c_swapsub(b, a, n - 1); }
static int c_gcd(int a, int b) { return b == 0 ? a : c_gcd(b, a % b); }
static int c_sumto(int n, int acc) { return n == 0 ? acc : c_sumto(n - 1, acc + n); }
/* The multiplication happens after the inner call returns, unlike in the other three twins. */
static int c_fact(int n) { return n == 0 ? 1 : n * c_fact(n - 1); }

static int bad = 0;

static void check(const char *what, int got, int want) {
  printf("%s = %d\n", what, got);
  if (got != want) {
    printf("MISMATCH %s: C gives %d\n", what, want);
    bad = 1;
  }
}

int main(void) {
  static const int pairs[][2] = {{7, 3}, {3, 7}, {-5, 11}, {100, -1}, {0, 0}};
  static const int counts[] = {0, 1, 2, 3, 10, 11};
  char what[64];
  for (unsigned i = 0; i < sizeof pairs / sizeof pairs[0]; ++i)
    for (unsigned j = 0; j < sizeof counts / sizeof counts[0]; ++j) {
      int a = pairs[i][0], b = pairs[i][1], n = counts[j];
      snprintf(what, sizeof what, "swapsub(%d,%d,%d)", a, b, n);
      check(what, swapsub(a, b, n), c_swapsub(a, b, n));
    }
  static const int gcds[][2] = {{48, 18}, {18, 48}, {17, 5}, {1071, 462}, {9, 0}, {0, 9}};
  for (unsigned i = 0; i < sizeof gcds / sizeof gcds[0]; ++i) {
    snprintf(what, sizeof what, "gcd(%d,%d)", gcds[i][0], gcds[i][1]);
    check(what, gcd(gcds[i][0], gcds[i][1]), c_gcd(gcds[i][0], gcds[i][1]));
  }
  static const int sums[] = {0, 1, 10, 1000};
  for (unsigned i = 0; i < sizeof sums / sizeof sums[0]; ++i) {
    snprintf(what, sizeof what, "sumto(%d,5)", sums[i]);
    check(what, sumto(sums[i], 5), c_sumto(sums[i], 5));
  }
  /* 12! is 479001600, the largest factorial that fits a 32-bit int. */
  for (int n = 0; n <= 12; ++n) {
    snprintf(what, sizeof what, "fact(%d)", n);
    check(what, fact(n), c_fact(n));
  }
  return bad;
}
