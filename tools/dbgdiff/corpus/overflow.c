/* A recursion without an end: it overflows its stack. */
#include <stdio.h>

static int down(int depth) {
  volatile char pad[256];
  pad[0] = (char)depth;
  return down(depth + 1) + pad[0];
}

int main(void) {
  int got = down(1);
  printf("%d\n", got);
  return 0;
}
