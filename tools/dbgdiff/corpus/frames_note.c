/* The tally's bookkeeping, with an inlined call of its own. */
#include "frames.h"

void note(struct tally *t, int value) {
  int kept = clamp(value, 0, 70);
  t->count++;
  t->sum += kept;
}
