/* Byte-register and/or against C for 4- and 2-byte values, the masks taken
   from the corpus generator. */
#include <limits.h>
#include <stdio.h>

#include "twin.h"

/* For each input, main sets x and its 16-bit truncation h, calls logic() and reads four results
   per mask from res. Forms 0 and 1 are judged as operations on x, forms 2 and 3 on h. */
int x, z, res[4 * MASK_COUNT];
short h, hz;
void logic(void);

int main(void) {
  static const int v[] = {0, -1, 0x1234, 0x5a5a5a5a, INT_MIN, INT_MAX, 0xff, 0xff00, -32768, 32767};
  int bad = 0;
  for (int i = 0; i < (int)(sizeof v / sizeof v[0]); ++i) {
    x = v[i];
    h = (short)v[i];
    logic();
    for (int m = 0; m < MASK_COUNT; ++m)
      for (int form = 0; form < 4; ++form) {
        int a = form < 2 ? x : h;
        int want = masks[m].is_and ? a & masks[m].mask : a | masks[m].mask;
        int got = res[4 * m + form];
        if (form >= 2) {
          /* Both sides are cut to 16 bits, so the upper half of a res slot does not count for h. */
          want = (short)want;
          got = (short)got;
        }
        if (got != want) {
          printf("MISMATCH mask %d form %d: x %#x gives %#x, C %#x\n", m, form, v[i], got, want);
          bad = 1;
        }
      }
  }
  printf("byte and/or %s\n", bad ? "differ" : "agree");
  return bad;
}
