/* A procedure with three returns sharing one epilogue gives each return's
   value, and the stack is the same after every call. */
#include <stdio.h>

int n, r;
int pick(void);

int main(void) {
  static const int v[] = {-5, -1, 0, 1, 7, 1000};
  int bad = 0;
  for (int i = 0; i < 6; ++i) {
    n = v[i];
    int got = pick();
    int want = n < 0 ? -1 : n == 0 ? 0 : 2 * n;
    printf("%d: %d\n", n, got);
    if (got != want) {
      printf("MISMATCH %d: C gives %d\n", n, want);
      bad = 1;
    }
  }
  return bad;
}
