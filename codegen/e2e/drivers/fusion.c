/* Read-modify-write stores at optimization level 2 against the same
   operations in C, for values around the edges of each size. */
#include <limits.h>
#include <stdio.h>

int y;
short y2;
signed char y1;
#include "twin.h"
void fuse(void);

int main(void) {
  static const int v[] = {INT_MIN, -65536, -129, -128, -1, 0, 1, 127, 255, 0x1234, 65535, INT_MAX};
  const int n = sizeof v / sizeof v[0];
  int bad = 0;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      int want[CASES];
      y = v[j];
      y2 = (short)v[j];
      y1 = (signed char)v[j];
      set_all(v[i]);
      fuse();
      twin(v[i], v[j], want);
      for (int k = 0; k < CASES; ++k)
        if (got(k) != want[k]) {
          printf("MISMATCH case %d: x %d y %d gives %d, C %d\n", k, v[i], v[j], got(k), want[k]);
          bad = 1;
        }
    }
  printf("%d cases over %d pairs %s\n", CASES, n * n, bad ? "differ" : "agree");
  return bad;
}
