/* Products by constants with a constant added, against C (wrapping int32). */
#include <limits.h>
#include <stdint.h>
#include <stdio.h>

#include "twin.h"

/* N follows the length of pairs, so xs, res and the loops grow with the table. Each round puts one
   test value in all of xs, calls products() and compares res[j] with the value times pairs[j][0]
   plus pairs[j][1]. */
#define N (int)(sizeof pairs / sizeof pairs[0])
int xs[N];
int res[N];
void products(void);

int main(void) {
  static const int v[] = {INT_MIN, -1000, -7, -1, 0, 1, 3, 12345, 0x7fff0001, INT_MAX};
  int bad = 0;
  for (int i = 0; i < 10; ++i) {
    for (int j = 0; j < N; ++j)
      xs[j] = v[i];
    products();
    int wrong = 0;
    for (int j = 0; j < N; ++j) {
      /* Product and sum are both unsigned, so either may wrap. */
      int want = (int)((uint32_t)v[i] * (uint32_t)pairs[j][0] + (uint32_t)pairs[j][1]);
      if (res[j] != want) {
        printf("MISMATCH %d * %d + %d = %d, C gives %d\n", v[i], pairs[j][0], pairs[j][1], res[j],
               want);
        wrong = bad = 1;
      }
    }
    printf("%d: %s\n", v[i], wrong ? "wrong" : "all sums equal");
  }
  return bad;
}
