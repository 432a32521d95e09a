/* Shifts by 0..40: from 32 on shl and shr give 0 and sar gives the sign. */
#include <limits.h>
#include <stdint.h>
#include <stdio.h>

int x, c, r_shl, r_sar, r_shr;
unsigned ux;
int a_shl[41], a_sar[41], a_shr[41];
void by_constants(void);
void by_count(void);

/* The saturating shifts, written out so that C's undefined cases do not count. */
static int want_shl(int v, int k) { return k > 31 ? 0 : (int)((uint32_t)v << k); }
static int want_shr(unsigned v, int k) { return k > 31 ? 0 : (int)(v >> k); }
static int want_sar(int v, int k) {
  if (k > 31)
    return v < 0 ? -1 : 0;
  uint32_t u = (uint32_t)v >> k;
  if (v < 0 && k > 0)
    u |= ~(UINT32_MAX >> k);
  return (int)u;
}

int main(void) {
  static const int v[] = {INT_MIN, -12345, -1, 0, 1, 0x12345678, INT_MAX};
  int bad = 0;
  for (int i = 0; i < 7; ++i) {
    x = v[i];
    ux = (unsigned)v[i];
    by_constants();
    for (int k = 0; k <= 40; ++k) {
      c = k;
      by_count();
      int want[3] = {want_shl(x, k), want_sar(x, k), want_shr(ux, k)};
      int got[6] = {a_shl[k], a_sar[k], a_shr[k], r_shl, r_sar, r_shr};
      printf("%d by %d: %d %d %d / %d %d %d\n", x, k, got[0], got[1], got[2], got[3], got[4],
             got[5]);
      for (int n = 0; n < 6; ++n)
        if (got[n] != want[n % 3]) {
          printf("MISMATCH %d by %d (%d): C gives %d\n", x, k, n, want[n % 3]);
          bad = 1;
        }
    }
  }
  return bad;
}
