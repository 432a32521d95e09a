/* Byte-register and/or against C for 4- and 2-byte values. */
#include <limits.h>
#include <stdio.h>

int x, z, res[48];
short h, hz;
void logic(void);

int main(void) {
  static const struct {
    int is_and, mask;
  } masks[] = {{1, -0x100}, {1, -0xff01}, {1, -0x81},  {1, -0x8001}, {1, 0x7f},     {0, 0x1},
               {0, 0x80},   {0, 0x100},   {0, 0x8000}, {0, 0x101},   {1, -0x10001}, {0, 0x10000}};
  static const int v[] = {0, -1, 0x1234, 0x5a5a5a5a, INT_MIN, INT_MAX, 0xff, 0xff00, -32768, 32767};
  int bad = 0;
  for (int i = 0; i < (int)(sizeof v / sizeof v[0]); ++i) {
    x = v[i];
    h = (short)v[i];
    logic();
    for (int m = 0; m < 12; ++m)
      for (int form = 0; form < 4; ++form) {
        int a = form < 2 ? x : h;
        int want = masks[m].is_and ? a & masks[m].mask : a | masks[m].mask;
        int got = res[4 * m + form];
        if (form >= 2) {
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
