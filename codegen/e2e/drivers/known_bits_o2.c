/* Signed quotients and remainders of values with decided upper bits against C. */
#include <limits.h>
#include <stdio.h>

/* Every x is paired with every y, and x is also narrowed into ub, sb and uw before shapes() runs.
   The nine results in r must match want, index by index. */
unsigned char ub;
signed char sb;
unsigned short uw;
int x, y, r[9];
void shapes(void);

int main(void) {
  static const int xs[] = {0,      1,      -1,      0x7f,       0x80,    0xff,    0x1234,
                           0x8000, 0xffff, -0x8000, 0x5a5a5a5a, INT_MIN, INT_MAX, -12345678};
  /* 0 is left out because y only divides. With -1 no quotient overflows, since no dividend can be
     INT_MIN: for x = INT_MIN, ored is -65536 and bit30 is -1073741824. */
  static const int ys[] = {1, -1, 2, -2, 3, -7, 100, -1000, 65536, INT_MAX};
  int bad = 0;
  for (unsigned i = 0; i < sizeof xs / sizeof xs[0]; ++i)
    for (unsigned j = 0; j < sizeof ys / sizeof ys[0]; ++j) {
      x = xs[i];
      y = ys[j];
      ub = (unsigned char)x;
      sb = (signed char)x;
      uw = (unsigned short)x;
      shapes();
      /* Shifting as unsigned brings in zeros: x = -1 gives 65535 and 131071. */
      int hi16 = (int)((unsigned)x >> 16), hi15 = (int)((unsigned)x >> 15);
      int ored = (int)((unsigned)x | 0xffff0000u), bit30 = x | 0x40000000;
      int want[9] = {ub / y,   uw % y, (x & 0xffff) / y,  ored / y,
                     hi16 % y, sb / y, (x & INT_MAX) / y, hi15 % y,
                     bit30 / y};
      for (int k = 0; k < 9; ++k)
        if (r[k] != want[k]) {
          printf("MISMATCH shape %d: x %#x y %d gives %d, C %d\n", k, x, y, r[k], want[k]);
          bad = 1;
        }
    }
  printf("known-bit quotients %s\n", bad ? "differ" : "agree");
  return bad;
}
