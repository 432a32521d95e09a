/* Runs sum() for n = 0, 1, 1000 and compares with the same loop in C. */
#include <stdio.h>

int n;
extern int r;
void sum(void);

int main(void) {
  static const int ns[] = {0, 1, 1000};
  int bad = 0;
  for (int k = 0; k < 3; ++k) {
    n = ns[k];
    sum();
    int twin = 0;
    for (int j = 1; j <= n; ++j)
      twin += j;
    printf("sum(%d) = %d\n", n, r);
    if (r != twin) {
      printf("MISMATCH sum(%d): C gives %d\n", n, twin);
      bad = 1;
    }
  }
  return bad;
}
