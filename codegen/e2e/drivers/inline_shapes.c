/* run's callees against the same sums in C: a local written through its
   address, a stack buffer, a double result, a 64-bit result, a structure
   returned through a hidden address (into a global and into a temporary
   whose member is read), and a callee that never returns (finish ends the
   program with the number of differences). */
#include <stdio.h>
#include <stdlib.h>

int out1, out2, out3, out5, out6;
long long out4;
struct s12 {
  int a, b, c;
} g12;
int run(int n);

static int failures;

void poke(int *p, int v) { *p += v; }

void finish(int code) {
  printf("finish %d\n", code);
  if (code != 1000) {
    printf("MISMATCH finish(%d)\n", code);
    ++failures;
  }
  exit(failures != 0);
}

int main(void) {
  for (int n = 0; n <= 20; ++n) {
    int b_before = g12.b;
    int r = run(n);
    int w1 = (n + 7) * 2, w2 = n * (n + 1) / 2 + n * (n + 1), w3 = 2 * n + 1;
    long long w4 = 2LL * (n - 50);
    struct s12 w12 = {n, 2 * n, n - 5};
    int w5 = 2 * (n + 3), w6 = b_before + 2 * n;
    printf("run(%d) = %d: %d %d %d %lld {%d %d %d} %d %d\n", n, r, out1, out2, out3, out4, g12.a,
           g12.b, g12.c, out5, out6);
    if (r != w1 + w2 || out1 != w1 || out2 != w2 || out3 != w3 || out4 != w4 || g12.a != w12.a ||
        g12.b != w12.b || g12.c != w12.c || out5 != w5 || out6 != w6) {
      printf("MISMATCH run(%d): C gives %d: %d %d %d %lld {%d %d %d} %d %d\n", n, w1 + w2, w1, w2,
             w3, w4, w12.a, w12.b, w12.c, w5, w6);
      ++failures;
    }
  }
  run(1000);
  printf("MISMATCH run(1000) returned\n");
  return 1;
}
