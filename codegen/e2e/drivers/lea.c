/* f() computes x + 1, x - 5 and x + x while x stays live; int32 wraps. */
#include <limits.h>
#include <stdint.h>
#include <stdio.h>

int x;
extern int a, b, c, d;
void f(void);

static int wrap(int64_t v) { return (int)(uint32_t)(uint64_t)v; }

int main(void) {
  static const int xs[] = {0, 1, -1, 7, 1000000, INT_MAX, INT_MIN, INT_MIN + 4};
  int bad = 0;
  for (unsigned k = 0; k < sizeof xs / sizeof xs[0]; ++k) {
    x = xs[k];
    f();
    printf("x=%d: %d %d %d %d\n", x, a, b, c, d);
    if (a != wrap((int64_t)x + 1) || b != wrap((int64_t)x - 5) || c != wrap(2 * (int64_t)x) ||
        d != x) {
      printf("MISMATCH x=%d\n", x);
      bad = 1;
    }
  }
  return bad;
}
