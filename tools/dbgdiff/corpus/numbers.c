/* Wide and floating numbers, function pointers, and pointers compared and
   subtracted. */
#include <stdio.h>

/* Any function taking two ints and returning int fits this pointer type, so the add and mul
   members of ops have the same type although only one is written with the typedef. */
typedef int (*binary_op)(int, int);

struct ops {
  binary_op add;
  int (*mul)(int, int);
  const char *name;
};

long long big = 123456789012345LL;
unsigned long long ubig = 18446744073709551615ULL;
double ratio = 3.141592653589793;
long double precise = 2.718281828459045235L;
float small = 0.1f;
int values[8] = {8, 7, 6, 5, 4, 3, 2, 1};
short shorts[3] = {-1, 300, -32768};
unsigned char bytes[4] = {0, 127, 128, 255};

static int add(int a, int b) { return a + b; }
static int mul(int a, int b) { return a * b; }

struct ops table = {add, mul, "arith"};

/* The product is formed in double and cut toward zero, then half of more * by is cut the same way
   and added. With precise and ratio, wide is about 8.54 and back about 4.27, so out grows by 4. */
static long long scale(long long v, double by, long double more) {
  long long out = (long long)(v * by);
  long double wide = more * by;
  double back = (double)wide / 2;
  out += (long long)back;
  return out;
}

/* Folds the half-open range from..to, starting at 0; an empty range gives 0. The 0 start suits
   add, while with mul it keeps the result at 0. */
static int apply(binary_op op, int *from, int *to) {
  int r = 0;
  int *p = from;
  while (p < to) {
    r = op(r, *p);
    ++p;
  }
  return r;
}

int main(void) {
  int *lo = &values[1], *hi = &values[6];
  long long s = scale(big, ratio, precise);
  /* Adds values[1] to values[5], since hi itself is left out: 7 + 6 + 5 + 4 + 3 = 25. With r2 at
     0, avg becomes 12.5. */
  int r1 = apply(table.add, lo, hi);
  int r2 = apply(mul, values, values + 3);
  double avg = (r1 + r2) / 2.0;
  printf("%lld %d %d %f\n", s, r1, r2, avg);
  return 0;
}
