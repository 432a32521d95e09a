/* One function at several depths, main with its arguments, calls that step
   and next go into and over, and an enumeration a function declares. */
#include <stdio.h>
#include <stdlib.h>

struct node {
  int value;
  struct node *next;
};

static int depth_sum(struct node *n, int depth) {
  int here = n->value * depth;
  if (n->next == 0)
    return here;
  return here + depth_sum(n->next, depth + 1);
}

static int fact(int n) {
  enum sign { NEGATIVE = -1, POSITIVE = 1 } way = POSITIVE;
  int below;
  if (n <= 1)
    return 1;
  below = fact(n - 1);
  return n * below * way;
}

static int twice(int x) { return x + x; }

int main(int argc, char **argv) {
  struct node c = {3, 0}, b = {2, &c}, a = {1, &b};
  int total = 0;
  int count = argc;
  total += depth_sum(&a, 1);
  total += fact(4);
  total += twice(count);
  if (argc > 1)
    total += atoi(argv[1]);
  printf("%d %s\n", total, argv[0]);
  return 0;
}
