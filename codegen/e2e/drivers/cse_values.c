/* Runs cse_values() over a few x, y and compares every result with the same
   statements in C; bump() changes x between the two sums. */
#include <stdio.h>

/* main sets x and y, runs cse_values() and compares thirteen globals with values worked out from
   the inputs. The generated code calls back into bump(), so results formed before and after that
   call rest on different values of x. */
int x, y;
extern int a, b, c, d, t, u, k, e, f, g, h, q, r;
void cse_values(void);

int bump(int by) {
  x += by + 5;
  return x;
}

int main(void) {
  static const int xs[] = {0, 7, -12, 1000, -30000};
  static const int ys[] = {0, -3, 45, 777, 2};
  int bad = 0;
  for (int i = 0; i < 5; ++i) {
    x = xs[i];
    y = ys[i];
    /* The inputs are saved because bump() overwrites x. */
    int x0 = x, y0 = y;
    cse_values();
    int ta = (int)((unsigned)x0 + (unsigned)y0);
    int tb = ta;
    int tc = (int)((unsigned)x0 - (unsigned)y0);
    int td = (int)((unsigned)y0 - (unsigned)x0);
    int tt = (int)((unsigned)y0 * (unsigned)x0);
    int tu = (int)((unsigned)tt + 3u);
    /* This is x after bump() is called with x itself: 7 becomes 7 + 7 + 5 = 19. */
    int x1 = (int)((unsigned)x0 + (unsigned)x0 + 5u);
    int tk = x1;
    int te = (int)((unsigned)x1 + (unsigned)y0);
    int th = (int)((unsigned)x1 * (unsigned)y0 - (unsigned)tt);
    int tf = 0;
    int tg = ta;
    /* Setting the low bit keeps the divisor from being zero: y = 0 divides by 1, y = 2 by 3. */
    int tq = x1 / (y0 | 1);
    int tr = x1 % (y0 | 1);
    /* got and want must list the results in the same order, since they are compared by index. */
    int got[] = {a, b, c, d, t, u, k, e, h, f, g, q, r};
    int want[] = {ta, tb, tc, td, tt, tu, tk, te, th, tf, tg, tq, tr};
    printf("x=%d y=%d:", x0, y0);
    for (int j = 0; j < 13; ++j)
      printf(" %d", got[j]);
    printf("\n");
    for (int j = 0; j < 13; ++j)
      if (got[j] != want[j]) {
        printf("MISMATCH x=%d y=%d result %d: got %d, C gives %d\n", x0, y0, j, got[j], want[j]);
        bad = 1;
      }
  }
  return bad;
}
