/* A loop whose body a breakpoint stops three times. */
#include <stdio.h>

static int total;

static int add(int value) {
  total += value;
  return total;
}

int main(void) {
  int i;
  for (i = 1; i <= 3; i++) {
    add(i);
    total = total * 2; /* the breakpoint */
  }
  printf("%d\n", total);
  return 0;
}
