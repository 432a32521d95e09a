/* Several source files sharing a header of inline functions. */
#include "shapes.h"

#include <stdio.h>

struct point origin = {0, 0};

int main(void) {
  struct point corner = {4, 3};
  struct point moved = shifted(corner, 2);
  int a = area(origin, moved);
  int p = perimeter(origin, corner);
  struct tally *t = tallies;
  printf("%d %d %d\n", a, p, t != 0);
  return 0;
}
