/* Procedures whose frame is addressed through esp because ebp holds a value,
   against the same procedures in C. */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

int cmix3(int a, int b, int c);
int cdbl(int i, double d, int j);
int tc(int p0, int p1, int p2, int p3, int p4, int p5, int p6, int p7, int p8, int p9, int p10,
       int p11);
int dc(int p0, int p1, int p2, int p3, int p4, int p5, int p6, int p7, double d);
int rc(int p0, int p1, int p2, int p3, int p4, int p5, int p6, int p7);

static int bad = 0;
static int in_twin = 0; /* gcc keeps doubles 4-byte aligned among arguments */

int cmix3(int a, int b, int c) { return (int)((unsigned)a * 3u + (unsigned)b * 5u - (unsigned)c); }

/* The double's slot is found beside i (gcc copies a double before taking its
   address); it must be 8-byte aligned. */
int cdbl(int i, double d, int j) {
  const char *slot = (const char *)&i + 4;
  double in_slot;
  memcpy(&in_slot, slot, sizeof in_slot);
  if ((!in_twin && ((uintptr_t)slot & 7) != 0) || in_slot != d) {
    printf("MISMATCH cdbl: double at %p holds %g\n", (const void *)slot, in_slot);
    bad = 1;
  }
  return (int)((unsigned)i ^ (unsigned)(int)d ^ (unsigned)j);
}

#include "twin.h"

static void check(const char *what, int got, int want) {
  if (got != want) {
    printf("MISMATCH %s: got %d, C gives %d\n", what, got, want);
    bad = 1;
  }
}

int main(void) {
  static const int v[] = {0, 1, -1, 7, 0x7fffffff, (int)0x80000000u, 12345, -999};
  int checks = 0;
  for (int k = 0; k < 64; ++k) {
    int p[12];
    for (int i = 0; i < 12; ++i)
      p[i] = v[(k + 3 * i + (k >> 3) * i) % 8] + i;
    check("tc", tc(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9], p[10], p[11]),
          c_tc(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9], p[10], p[11]));
    double d = (double)(k * 37 - 500) / 4.0;
    int got = dc(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], d);
    in_twin = 1;
    check("dc", got, c_dc(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], d));
    in_twin = 0;
    int n = k % 6;
    check("rc", rc(n, p[1], p[2], p[3], p[4], p[5], p[6], p[7]),
          c_rc(n, p[1], p[2], p[3], p[4], p[5], p[6], p[7]));
    checks += 3;
  }
  printf("%d checks\n", checks);
  return bad;
}
