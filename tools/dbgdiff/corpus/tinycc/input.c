/* What the compiler under the debugger compiles: macros of two levels, a
   condition, a structure with bit fields, calls, and inline assembly. */
#define SQ(x) ((x) * (x))
#define TWICE(x) (SQ(x) + SQ(x))
#define LIMIT 7
#if LIMIT > 5
#define BIG 1
#endif

struct point {
  int x, y;
  unsigned flag : 1;
  unsigned kind : 3;
};

static int total;
const char *label = "points";

int sq(int x) { return SQ(x); }

int sum(struct point *p, int n) {
  int s = 0;
  for (int i = 0; i < n; i++)
    s += p[i].x * p[i].y + TWICE(p[i].kind);
  return s;
}

int spin(int v) {
  __asm__ volatile("nop\n\tmovl %1, %0\n\taddl $3, %0" : "=r"(v) : "r"(v));
  return v;
}

int main(void) {
  struct point pts[2] = {{1, 2, 1, 3}, {3, 4, 0, 5}};
  total = sum(pts, 2) + sq(LIMIT) + spin(4) + BIG;
  return total > 100;
}
