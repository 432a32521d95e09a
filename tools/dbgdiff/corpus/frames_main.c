/* main(void) with a double, calls into the other units, inlined calls. */
#include <stdio.h>
#include "frames.h"

int main(void) {
  double ratio = 0.5;
  struct tally t = {0, 0};
  char *label = "frames";
  int total = descend(1, &t);
  int top = scaled(total);
  ratio = ratio * top;
  printf("%s %d %d %ld %g\n", label, total, top, t.sum, ratio);
  return 0;
}
