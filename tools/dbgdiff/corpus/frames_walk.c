/* A recursion five deep, each level with its own values. */
#include "frames.h"

int descend(int n, struct tally *t) {
  int here = n * 10;
  int below = 0;
  if (n < 5)
    below = descend(n + 1, t);
  note(t, scaled(here));
  return here + below;
}
