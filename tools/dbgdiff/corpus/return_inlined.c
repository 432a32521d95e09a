/* Step returns around a call made from inlined code: leaf is called by
   middle, which wrap calls; wrap is inlined into outer. Built -O1, where the
   return address of the call to middle lies inside wrap's inlined code. */
#include <stdio.h>

volatile int seen;

__attribute__((noinline)) int leaf(int x) {
  int y = x * 3;
  __asm__ volatile("" ::: "memory");
  return y + 1;
}

__attribute__((noinline)) int middle(int x) {
  int z = leaf(x + 1);
  __asm__ volatile("" ::: "memory");
  return z * 2;
}

static inline __attribute__((always_inline)) int wrap(int x) {
  int r = middle(x);
  seen = r;
  r += seen * x;
  return r;
}

__attribute__((noinline)) int outer(int x) {
  int t = wrap(x);
  printf("%d\n", t);
  return t - 1;
}

int main(int argc, char **argv) {
  (void)argv;
  int total = 0;
  for (int i = 0; i < 4; ++i)
    total += outer(argc + i);
  return total & 1;
}
