/* The call information corpus: ci_caller's sums and what ci_leaf keeps,
   against the same loop in C. */
#include <stdio.h>

extern int ci_n, ci_m, ci_r;
void ci_caller(void);

int ci_n, ci_m, ci_r;

int main(void) {
  int s1 = 0, s2 = 0, s3 = 0, s4 = 0, n = 5, m = 12345;
  for (int i = 0; i < 100; ++i) {
    n += 3;
    m = (m ^ n) & (m + 1);
    s1 += i;
    s2 ^= i;
    s3 -= i;
    s4 += 3 * i;
  }
  ci_n = 5;
  ci_m = 12345;
  ci_caller();
  printf("r %d n %d m %d\n", ci_r, ci_n, ci_m);
  if (ci_r != s1 + s2 + s3 + s4 || ci_n != n || ci_m != m)
    printf("MISMATCH: r %d n %d m %d\n", s1 + s2 + s3 + s4, n, m);
  return 0;
}
