/* Integer operations on 32-bit values against C (wrapping). */
#include <limits.h>
#include <stdint.h>
#include <stdio.h>

/* Passes x and y in globals to arith() for each pair of ten edge values and compares the eight r_
   results with C, then has products() fill res for each x. A mismatch is printed and makes the
   exit status 1. */
int x, y, r_add, r_sub, r_and, r_or, r_xor, r_neg, r_not, r_mul;
int res[2001];
void arith(void);
void products(void);

/* Working in 64 bits and keeping the low 32 avoids signed overflow in C: INT_MIN - 1 gives
   INT_MAX. */
static int wrap(int64_t v) { return (int)(uint32_t)(uint64_t)v; }

int main(void) {
  static const int v[] = {INT_MIN, -1000, -7, -1, 0, 1, 3, 12345, 0x7fff0001, INT_MAX};
  int bad = 0;
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 10; ++j) {
      x = v[i];
      y = v[j];
      arith();
      int want[8] = {wrap((int64_t)x + y), wrap((int64_t)x - y), x & y, x | y, x ^ y,
                     wrap(-(int64_t)x), ~x, wrap((int64_t)x * y)};
      int got[8] = {r_add, r_sub, r_and, r_or, r_xor, r_neg, r_not, r_mul};
      printf("%d %d:", x, y);
      for (int k = 0; k < 8; ++k) {
        printf(" %d", got[k]);
        if (got[k] != want[k]) {
          printf("\nMISMATCH operation %d of %d, %d: C gives %d\n", k, x, y, want[k]);
          bad = 1;
        }
      }
      printf("\n");
    }
  for (int i = 0; i < 10; ++i) {
    x = v[i];
    products();
    int wrong = 0;
    /* Index 0 holds x * -1000 and index 2000, the last element, x * 1000. */
    for (int k = -1000; k <= 1000; ++k)
      if (res[k + 1000] != wrap((int64_t)x * k)) {
        printf("MISMATCH %d * %d = %d\n", x, k, res[k + 1000]);
        wrong = bad = 1;
      }
    printf("%d times -1000..1000: %s\n", x, wrong ? "wrong" : "right");
  }
  return bad;
}
