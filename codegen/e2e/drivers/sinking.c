/* Runs sink_steps() for a few starting values and compares what it stored
   with the same statements in C; bump() reads and changes x3, p points to
   x4. */
#include <stdio.h>

int x1, x2, x3, x4, *p;
extern int s_y1, s_z1, s_w1, s_y2, s_z2, s_r2, s_y3, s_k3, s_y4, s_r4, s_y5, s_z5, s_r5;
void sink_steps(void);

int bump(int by) {
  x3 += by + 5;
  return x3;
}

int main(void) {
  static const int xs[] = {0, 7, -12, 1000, -30000};
  int bad = 0;
  for (int n = 0; n < 5; ++n) {
    int x0 = xs[n];
    x1 = x0;
    x2 = x0 * 2;
    x3 = x0 * 3;
    x4 = x0 * 4;
    p = &x4;
    sink_steps();
    int want[] = {x0, 3,  2 * x0, 2 * x0, 5,      2 * x0 + 1, 3 * x0,     3 * x0 + 7, 4 * x0,
                  40, 40, 9,      410,    x0 + 1, 2 * x0 + 1, 3 * x0 + 7, 40};
    int got[] = {s_y1, s_z1, s_w1, s_y2, s_z2, s_r2, s_y3, s_k3, s_y4,
                 s_r4, s_y5, s_z5, s_r5, x1,   x2,   x3,   x4};
    printf("x=%d:", x0);
    for (int j = 0; j < (int)(sizeof want / sizeof want[0]); ++j) {
      printf(" %d", got[j]);
      if (got[j] != want[j]) {
        printf(" MISMATCH at %d (want %d)", j, want[j]);
        bad = 1;
      }
    }
    printf("\n");
  }
  return bad;
}
