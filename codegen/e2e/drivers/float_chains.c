/* Chains of floating additions and multiplications, reassociated by the
   back end, against the same expressions in C. The values have short
   mantissas, so every order of the operations gives the same bits. */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

void fsums(void);
double a, b, x, y, z, w, r_rep, r_mul, r_mix, r_sub;

static int bad = 0;

static void check(const char *what, double got, double want) {
  if (memcmp(&got, &want, sizeof got) != 0) {
    printf("MISMATCH %s (a=%g b=%g x=%g y=%g z=%g w=%g): got %a, C gives %a\n", what, a, b, x, y, z,
           w, got, want);
    bad = 1;
  }
}

int main(void) {
  static const double v[] = {0.0, -0.0, 1.0, -1.0, 0.5, 3.0, -2.25, 1024.0, 7.75, 96.5, -0.125};
  enum { N = sizeof v / sizeof v[0] };
  int checks = 0;
  for (int k = 0; k < N * N * 3; ++k) {
    a = v[k % N];
    b = v[(k / N) % N];
    x = v[(k / (N * N) + k) % N];
    y = v[(3 * k + 1) % N];
    z = v[(5 * k + 2) % N];
    w = v[(7 * k + 3) % N];
    fsums();
    check("a*b+x+x+x+x", r_rep, a * b + x + x + x + x);
    check("a*b*x*x*x", r_mul, a * b * x * x * x);
    check("a*b+x+y+z+w", r_mix, a * b + x + y + z + w);
    check("(a-b)+y+y+z", r_sub, (a - b) + y + y + z);
    checks += 4;
  }
  printf("%d checks\n", checks);
  return bad;
}
