/* The x87 built-ins against the C long double functions rounded to double:
   __fsqrt bit for bit, the others within 2 units in the last place, over
   seeded arguments in each instruction's domain. */
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

double x, y, r_sqrt, r_sin, r_cos, r_ptan, r_patan, r_log, r_log10, r_exp, r_asin, r_acos, r_patan2;
void math(void);

static int bad;

static int64_t ordered(double d) {
  int64_t i;
  memcpy(&i, &d, sizeof i);
  return i < 0 ? INT64_MIN - i : i;
}

static void near(const char *what, double got, long double want, int64_t ulps) {
  double w = (double)want;
  int64_t d = ordered(got) - ordered(w);
  if (d < 0)
    d = -d;
  if (d <= ulps || (got != got && w != w))
    return;
  printf("MISMATCH %s(%a, %a): %a, wanted %a (%lld ulps)\n", what, x, y, got, w, (long long)d);
  bad = 1;
}

static uint32_t seed = 12345;
static double uniform(double lo, double hi) {
  seed = seed * 1103515245u + 12345u;
  return lo + (hi - lo) * ((seed >> 8) / 16777216.0);
}

int main(void) {
  for (int i = 0; i < 400; ++i) {
    /* one argument for each domain in turn */
    int domain = i % 4;
    x = domain == 0   ? uniform(-100, 100)
        : domain == 1 ? uniform(1e-6, 1000)
        : domain == 2 ? uniform(-0.9, 0.9)
                      : uniform(-700, 700);
    y = uniform(-100, 100);
    math();
    long double lx = x;
    if (x >= 0)
      near("fsqrt", r_sqrt, sqrtl(lx), 0);
    if (fabs(x) <= 100) {
      near("fsin", r_sin, sinl(lx), 2);
      near("fcos", r_cos, cosl(lx), 2);
      near("fptan", r_ptan, tanl(lx), 2);
    }
    near("fpatan", r_patan, atanl(lx), 2);
    near("fpatan2", r_patan2, atan2l(y, lx), 2);
    if (x > 0) {
      near("flog", r_log, logl(lx), 2);
      near("flog10", r_log10, log10l(lx), 2);
    }
    if (fabs(x) <= 700)
      near("fexp", r_exp, expl(lx), 2);
    if (fabs(x) <= 0.9) {
      near("fasin", r_asin, asinl(lx), 2);
      near("facos", r_acos, acosl(lx), 2);
    }
  }
  printf("%s\n", bad ? "wrong" : "right");
  return bad;
}
