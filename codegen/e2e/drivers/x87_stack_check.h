/* Expressions that keep more values live than the x87 stack holds, against
   the same expressions in C, bit for bit over seeded values drawn from a
   table with signed zeros, infinities, a NaN and denormals (two NaNs count
   as equal: which of two NaN operands an x87 operation passes on depends on
   the operands' order, which the two compilers choose freely). */
#include <float.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

double v0, v1, v2, v3, v4, v5, v6, v7, v8, v9;
float f0, f1, f2, f3;
#include "twin.h"
double r[RESULTS];
void xs(void);

static uint32_t seed = 12345;
static double pick(void) {
  static const double t[] = {0.0,     -0.0,    1.0,     -1.0,     0.5,  3.0,   -7.25,
                             1e300,   -1e300,  1e-310,  -4e-320,  DBL_MIN, DBL_MAX,
                             INFINITY, -INFINITY, NAN,   1.0 / 3, 2.718281828459045,
                             -123456.789, 1e-30, 65536.0, 0.1};
  seed = seed * 1103515245u + 12345u;
  return t[(seed >> 16) % (sizeof t / sizeof t[0])];
}

int main(void) {
  int bad = 0, checks = 0;
  for (int round = 0; round < 3000; ++round) {
    double *v[] = {&v0, &v1, &v2, &v3, &v4, &v5, &v6, &v7, &v8, &v9};
    for (int k = 0; k < 10; ++k)
      *v[k] = pick();
    f0 = (float)pick();
    f1 = (float)pick();
    f2 = (float)pick();
    f3 = (float)pick();
    double want[RESULTS];
    twin(want);
    xs();
    for (int k = 0; k < RESULTS; ++k, ++checks) {
      if (memcmp(&r[k], &want[k], sizeof want[k]) == 0 || (isnan(r[k]) && isnan(want[k])))
        continue;
      if (bad++ < 20)
        printf("MISMATCH r%d round %d: got %a, C gives %a\n", k, round, r[k], want[k]);
    }
  }
  printf("%d checks\n", checks);
  return bad != 0;
}
