/* Structures as programs hold them: arrays of structures and of unions,
   unnamed unions and structures as members, nested structures, arrays inside
   structures reached through pointers, and typedefs. */
#include <stdio.h>
#include <string.h>

struct point {
  int x, y;
};

union word {
  int i;
  unsigned char b[4];
  float f;
};

/* Nothing in a block records which member of top was stored last, so code that reads top.p must
   know that the bits form a usable pointer or zero. */
struct block {
  int kind;
  union {
    struct block *p;
    long offset;
  } top;
  struct {
    short a, b;
  } in;
  union word u;
};

struct group {
  int count;
  char names[3][8];
  struct point corner[2];
};

/* The group is only pointed to, so it must outlive the shape that uses it. */
struct shape {
  int arr[5];
  struct group *g;
  struct point origin;
  struct {
    struct point from, to;
  } span;
};

typedef struct {
  int a;
  int b;
} pair_t;

typedef struct shape shape_t;
typedef int count_t;

struct point pts[3] = {{1, 2}, {3, 4}, {5, 6}};
union word words[2];
struct block gb;
pair_t gpair = {7, 9};

/* Unnamed union and structure members (C11): their members are the
   enclosing structure's. */
struct tagged {
  int tag;
  union {
    int whole;
    short half[2];
  };
  struct {
    char lo, hi;
  };
} gt;

/* Reads pa[1] whatever i is, so pa needs at least two points, and i must lie within arr. For i = 1
   in main, arr[1] is 2: 2 + 3 + 3 gives 8, then 2 * 10 + 4 brings the total to 32. */
static int measure(shape_t *s, int i, const struct point *pa) {
  count_t total = 0;
  pair_t local = {s->arr[i], pa[1].y};
  total = s->arr[i] + s->g->count + pa[1].x;
  total += local.a * 10 + local.b;
  return total;
}

/* Follows top.p and adds each block's kind and depth. The depth test limits the walk to three
   blocks, even if the pointers form a ring. */
static int chain(struct block *b, int depth) {
  int seen = b->kind + depth;
  if (b->top.p != 0 && depth < 2)
    seen += chain(b->top.p, depth + 1);
  return seen;
}

int main(void) {
  struct group grp;
  shape_t sh;
  struct block inner;
  int i, sum = 0;
  /* Clears the bytes behind the short names and the corner coordinates that are not set below. */
  memset(&grp, 0, sizeof grp);
  grp.count = 3;
  strcpy(grp.names[0], "alpha");
  strcpy(grp.names[1], "beta");
  strcpy(grp.names[2], "gamma");
  grp.corner[0].x = -1;
  grp.corner[1].y = 8;
  /* Fills arr with 1, 2, 5, 10, 17; measure later reads the elements at 1 to 3. */
  for (i = 0; i < 5; ++i)
    sh.arr[i] = i * i + 1;
  sh.g = &grp;
  sh.origin = pts[2];
  sh.span.from = pts[0];
  sh.span.to = pts[1];
  words[0].i = 0x01020304;
  words[1].f = 1.5f;
  inner.kind = 4;
  /* A zero offset reads back as a null top.p on i386, where long and pointers have the same size,
     and so ends chain at this block. */
  inner.top.offset = 0;
  inner.in.a = 11;
  inner.in.b = -12;
  inner.u.i = 258;
  gb.kind = 2;
  gb.top.p = &inner;
  gb.in.a = 21;
  gb.in.b = 22;
  gb.u.b[0] = 0xff;
  gt.tag = 5;
  /* On a little-endian machine half[0] reads as 4 and half[1] as 3. */
  gt.whole = 0x00030004;
  gt.lo = 'a';
  gt.hi = 'b';
  for (i = 0; i < 3; ++i)
    sum += measure(&sh, i + 1, pts);
  /* Adds 2 for gb at depth 0 and 4 + 1 for inner at depth 1. The three measure calls gave 32, 65
     and 120, so sum ends at 224. */
  sum += chain(&gb, 0);
  printf("%d %d\n", sum, gpair.a + gpair.b);
  return 0;
}
