/* rmw() updates globals in place and an array element through a pointer;
   each result is compared with the same statements in C over a table of
   values. */
#include <stdio.h>
#include <string.h>

/* For each of the 64 pairs of table indices, main fills the globals and arr, works out the
   expected results in locals, calls rmw() and compares. The expected values must be taken before
   the call, because rmw() overwrites its operands in place. p is set once, by its initializer, to
   the start of arr. */
int x, y, g, h, k, m, u, v, w, i;
int arr[8];
int *p = arr;
void rmw(void);

int main(void) {
  static const int vals[] = {0, 1, -1, 7, 0x7fffffff, (int)0x80000000, 12345, -999};
  int bad = 0, checks = 0;
  for (int a = 0; a < 8; ++a)
    for (int b = 0; b < 8; ++b) {
      int init[8], twin_arr[8];
      for (int j = 0; j < 8; ++j)
        init[j] = vals[(a + b + j) % 8] ^ j;
      memcpy(arr, init, sizeof arr);
      memcpy(twin_arr, init, sizeof arr);
      x = vals[a];
      y = vals[b];
      g = vals[(a + 1) % 8];
      h = vals[(b + 2) % 8];
      k = vals[(a + 3) % 8];
      m = vals[(b + 4) % 8];
      w = vals[(a + 5) % 8];
      /* Staying within 0 to 6 keeps element i + 1 inside the array of 8. */
      i = (a + b) % 7;
      /* The sums go through unsigned because signed overflow is undefined in C. With x = 7 and g =
         0x7fffffff the sum wraps to 0x80000006, which is -2147483642. */
      int tg = (int)((unsigned)g + (unsigned)x), th = (int)((unsigned)h - (unsigned)y);
      int tk = (int)((unsigned)x + (unsigned)k), tm = (int)((unsigned)y - (unsigned)m);
      int tu = (int)((unsigned)x + (unsigned)y), tv = x, tw = w;
      twin_arr[i] = (int)((unsigned)twin_arr[i] + (unsigned)x);
      twin_arr[i + 1] = (int)((unsigned)twin_arr[i + 1] + 7u);
      rmw();
      ++checks;
      /* w is expected to keep its value, and comparing the whole array also catches a store to a
         wrong element. */
      if (g != tg || h != th || k != tk || m != tm || u != tu || v != tv || w != tw ||
          memcmp(arr, twin_arr, sizeof arr) != 0) {
        printf("MISMATCH x=%d y=%d i=%d: g %d/%d h %d/%d k %d/%d m %d/%d u %d/%d v %d/%d\n", x,
               y, i, g, tg, h, th, k, tk, m, tm, u, tu, v, tv);
        bad = 1;
      }
    }
  printf("%d checks\n", checks);
  return bad;
}
