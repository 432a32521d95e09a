/* Nested blocks, recursion, static functions and statics. */
#include <stdio.h>

typedef double ratio;

static int calls;
static const char *names[] = {"zero", "one", "two"};

static int factorial(int n) {
  ++calls;
  if (n <= 1)
    return 1;
  return n * factorial(n - 1);
}

int fibonacci(int n) {
  static int deepest;
  if (n > deepest)
    deepest = n;
  if (n < 2)
    return n;
  return fibonacci(n - 1) + fibonacci(n - 2);
}

int main(int argc, char **argv) {
  int total = 0;
  {
    int inner = factorial(5);
    total += inner;
    {
      ratio half = inner / 2.0;
      short again = (short)half;
      total += again;
    }
  }
  for (int i = 0; i < 3; ++i) {
    char letter = names[i][0];
    total += letter + fibonacci(i + 5);
  }
  printf("%d %d %s\n", total, calls, argc > 1 ? argv[1] : names[2]);
  return 0;
}
