/* Products by constants against C (wrapping int32). */
#include <limits.h>
#include <stdint.h>
#include <stdio.h>

/* A single products() call multiplies x by 2017 constants into res, and main checks each slot
   against the constant that constant() assigns to its index. */
#define LARGE 16
int x;
int res[2001 + LARGE];
void products(void);

static const int large[LARGE] = {0x7FFFFFFF, INT_MIN,  0x40000000, 0x10001, -0x10001,   0x12345679,
                                 1000003,    -1000003, 65535,      65537,   0x55555555, -0x55555555,
                                 3 << 20,    5 << 24,  9 << 27,    1 << 30};

/* Index 0 means -1000, 2000 means 1000, and 2001 is the first entry of large. */
static int constant(int i) { return i <= 2000 ? i - 1000 : large[i - 2001]; }

int main(void) {
  static const int v[] = {INT_MIN, -1000, -7, -1, 0, 1, 3, 12345, 0x7fff0001, INT_MAX};
  int bad = 0;
  for (int i = 0; i < 10; ++i) {
    x = v[i];
    products();
    int wrong = 0;
    for (int k = 0; k < 2001 + LARGE; ++k) {
      /* Multiplying as uint32_t wraps without undefined behaviour: INT_MIN * -1 stays INT_MIN. */
      int want = (int)((uint32_t)x * (uint32_t)constant(k));
      if (res[k] != want) {
        printf("MISMATCH %d * %d = %d, C gives %d\n", x, constant(k), res[k], want);
        wrong = bad = 1;
      }
    }
    printf("%d: %s\n", x, wrong ? "wrong" : "all products equal");
  }
  return bad;
}
