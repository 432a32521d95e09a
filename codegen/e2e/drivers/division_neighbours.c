/* Values next to a division: a sum whose first part is moved out of the
   calls' way before the division and then returned, and truth values over
   quotients and remainders, whose registers must be whole words. */
#include <stdio.h>

int pair_sum(int p0, int p1);
int truth_div(int p0, int p1);
int truth_rem(int p0, int p1);

int mix(int a, int b) { return (int)((unsigned)a * 31u) ^ (b >> 3); }

static int c_pair_sum(int p0, int p1) {
  return (int)((unsigned)mix(p0, 3) + (unsigned)mix(p1, 5) + (unsigned)(p0 / ((p1 & 7) - 9)));
}
static int c_truth_div(int p0, int p1) { return p0 / ((p1 & 7) + 1) <= p1; }
static int c_truth_rem(int p0, int p1) { return (p0 % ((p1 & 7) - 9) > p1 / 3) + (p0 < p1); }

int main(void) {
  static const int values[] = {0, 1, -1, 7, -5, 100, -100, 12345, 2147483647, -2147483647 - 1};
  const int n = sizeof values / sizeof values[0];
  int bad = 0;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      int a = values[i], b = values[j];
      int got[3] = {pair_sum(a, b), truth_div(a, b), truth_rem(a, b)};
      int want[3] = {c_pair_sum(a, b), c_truth_div(a, b), c_truth_rem(a, b)};
      printf("%d %d: %d %d %d\n", a, b, got[0], got[1], got[2]);
      for (int k = 0; k < 3; ++k)
        if (got[k] != want[k]) {
          printf("MISMATCH %d: %d, C gives %d\n", k, got[k], want[k]);
          bad = 1;
        }
    }
  return bad;
}
