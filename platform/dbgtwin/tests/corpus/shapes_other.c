#include "shapes.h"

static int scale = 2;

int perimeter(struct point a, struct point b) {
  struct point far = shifted(b, 0);
  return scale * ((far.x - a.x) + (far.y - a.y)) + area(a, a);
}
