/* The floating minimum and maximum built-ins against C, bit for bit, over
   pairs of a table with signed zeros, infinities and a NaN. The first
   argument's value is compared with the last one's and kept unless the
   compare says otherwise, so ties, zeros of either sign and unordered
   operands follow the compare: with fucomi min(p, q) = q < p ? q : p and
   max(p, q) = q < p ? p : q; with fucom and the status word
   min(p, q) = q >= p ? p : q and max(p, q) = q >= p ? q : p. */
#include <float.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

double a, b, c, d, x, y, r0, r1, r2, r3, r4, r5;
float fa, fb, rf0, rf1;
void mm(void);

#ifdef WITH_FUCOMI
#define MIN(p, q) ((q) < (p) ? (q) : (p))
#define MAX(p, q) ((q) < (p) ? (p) : (q))
#else
#define MIN(p, q) ((q) >= (p) ? (p) : (q))
#define MAX(p, q) ((q) >= (p) ? (q) : (p))
#endif

static int bad;

static void same(const char *what, const void *got, const void *want, size_t n, int i, int j) {
  if (memcmp(got, want, n) == 0)
    return;
  if (bad++ < 20)
    printf("MISMATCH %s at %d, %d\n", what, i, j);
}

int main(void) {
  static const double v[] = {0.0,   -0.0, 1.0,      -1.0,      0.5,  3.0,    -7.25, 1e300,
                             -1e300, 1e-310, INFINITY, -INFINITY, NAN, 1.0 / 3, 2.5};
  enum { N = sizeof v / sizeof v[0] };
  int checks = 0;
  for (int i = 0; i < N; ++i)
    for (int j = 0; j < N; ++j) {
      a = v[i];
      b = v[j];
      c = v[(i + 2 * j + 1) % N];
      d = v[(3 * i + j + 2) % N];
      x = v[(i + j) % N];
      y = v[(i * j + 3) % N];
      fa = (float)a;
      fb = (float)b;
      mm();
      /* Each computed value is kept in a volatile double, as its product or
         quotient is exact in the x87 registers only for these operands. */
      double w0 = MIN(a, b), w1 = MAX(a, b);
      long double p2 = (long double)a * b, q2 = (long double)c + d;
      long double p3 = (long double)a - c, q3 = (long double)b / d;
      volatile double w2 = MIN(p2, q2), w3 = MAX(p3, q3);
      volatile double w4 = x + MIN(a, b) * (long double)y;
      double w5 = MAX(MIN(a, b), c);
      float g0 = MIN(fa, fb), g1 = MAX(fa, fb);
      same("min(a, b)", &r0, &w0, sizeof w0, i, j);
      same("max(a, b)", &r1, &w1, sizeof w1, i, j);
      double t2 = w2, t3 = w3, t4 = w4;
      same("min(a * b, c + d)", &r2, &t2, sizeof t2, i, j);
      same("max(a - c, b / d)", &r3, &t3, sizeof t3, i, j);
      same("x + min(a, b) * y", &r4, &t4, sizeof t4, i, j);
      same("max(min(a, b), c)", &r5, &w5, sizeof w5, i, j);
      same("min(fa, fb)", &rf0, &g0, sizeof g0, i, j);
      same("max(fa, fb)", &rf1, &g1, sizeof g1, i, j);
      checks += 8;
    }
  printf("%d checks\n", checks);
  return bad != 0;
}
