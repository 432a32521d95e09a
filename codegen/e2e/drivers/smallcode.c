/* A small-code procedure with a one-doubleword frame against C. */
#include <stdio.h>

int f(int n);

static int twin(int n) { return n > 0 ? twin(n - 1) + n * 3 : n * 3; }

int main(void) {
  int bad = 0;
  for (int n = -3; n <= 30; ++n)
    if (f(n) != twin(n)) {
      printf("MISMATCH f(%d) = %d, C %d\n", n, f(n), twin(n));
      bad = 1;
    }
  printf("f(30) = %d\n", f(30));
  return bad;
}
