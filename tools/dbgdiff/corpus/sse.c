/* A sum kept in SSE registers: a double and a float the compiler holds in
   xmm registers across a loop, built -O2 -msse2 -mfpmath=sse. */
#include <stdio.h>
#include <stdlib.h>

__attribute__((noinline)) double weigh(double x, float f, int n) {
  double sum = 0;
  float part = f;
  for (int i = 0; i < n; ++i) {
    sum += x * part;
    part = part * 0.5f + (float)i;
    __asm__ volatile("" ::: "memory");
  }
  return sum;
}

int main(int argc, char **argv) {
  int n = argc > 1 ? atoi(argv[1]) : 4;
  double total = weigh(1.5, 2.25f, n);
  printf("%g\n", total);
  return 0;
}
