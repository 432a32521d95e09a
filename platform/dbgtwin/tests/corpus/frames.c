/* The same functions stopped in again and again: called from main and from a
   recursion at several depths, with a structure passed by value. */
#include <stdio.h>

struct pair {
  int left;
  int right;
};

int scale(int x, int factor) {
  int product = x * factor;
  int bias = product + 1;
  return bias;
}

int depth(int n, int acc) {
  int here = scale(n, 10) + acc;
  if (n == 0)
    return here;
  return depth(n - 1, here);
}

long long spread(struct pair p, char tag) {
  long long wide = (long long)p.left * p.right;
  return wide + tag;
}

int main(void) {
  int total = 0;
  for (int i = 1; i <= 2; ++i)
    total += scale(i, i + 4);
  total += depth(3, 0);
  struct pair p = {total, 7};
  total += (int)spread(p, 'a');
  printf("%d\n", total);
  return 0;
}
