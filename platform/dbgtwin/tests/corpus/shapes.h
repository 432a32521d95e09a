/* Inline helpers that every unit including this header gets a copy of. */
#ifndef SHAPES_H
#define SHAPES_H

struct point {
  int x, y;
};

static inline int area(struct point a, struct point b) {
  int w = b.x - a.x;
  int h = b.y - a.y;
  return w * h;
}

static inline struct point shifted(struct point p, int by) {
  p.x += by;
  p.y += by;
  return p;
}

int perimeter(struct point a, struct point b);
extern struct point origin;

/* Defined in one unit only: the others know it by name. */
struct tally;
extern struct tally *tallies;

#endif
