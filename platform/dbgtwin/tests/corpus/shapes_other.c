/*
 * Computes perimeter from the header's inline helpers and completes the tally type behind tallies.
 */
#include "shapes.h"

static int scale = 2;

struct tally {
  int count;
  short last;
};
static struct tally counted = {3, 1};
struct tally *tallies = &counted;

int perimeter(struct point a, struct point b) {
  struct point far = shifted(b, 0);
  return scale * ((far.x - a.x) + (far.y - a.y)) + area(a, a);
}
