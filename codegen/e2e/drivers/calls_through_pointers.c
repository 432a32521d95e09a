/* Calls through routine pointers: the routine the pointer holds runs with
   the arguments in their order and its value comes back. */
#include <stdio.h>

/* The routines' linkage: the including driver may pass the arguments in
   registers. */
#ifndef LINKAGE
#define LINKAGE
#endif
typedef int(LINKAGE *combine)(int, int);
combine fp, table[4];
int a, b, i, r;
void via_var(void), via_table(void), nested(void), picked(void);
combine pick(int k) { return table[k]; }

static int LINKAGE first(int x, int y) { return x * 3 - y; }
static int LINKAGE second(int x, int y) { return x - y * 5; }
static int LINKAGE third(int x, int y) { return x ^ (y << 2); }
static int LINKAGE fourth(int x, int y) { return y * 7 + x; }

int main(void) {
  static const combine routines[4] = {first, second, third, fourth};
  static const int values[][2] = {{0, 0}, {1, 2}, {-7, 11}, {1000, -3}, {0x12345, 0x777}};
  int bad = 0, checks = 0;
  for (int k = 0; k < 4; ++k)
    table[k] = routines[k];
  for (int f = 0; f < 4; ++f)
    for (int t = 0; t < 4; ++t)
      for (unsigned v = 0; v < sizeof values / sizeof values[0]; ++v) {
        fp = routines[f];
        i = t;
        a = values[v][0];
        b = values[v][1];
        via_var();
        bad += r != fp(a, b);
        via_table();
        bad += r != table[i](a, b);
        nested();
        bad += r != fp(a, table[i](b, a));
        picked();
        bad += r != table[i](a, b);
        checks += 4;
      }
  if (bad)
    printf("MISMATCH %d of %d calls through pointers\n", bad, checks);
  printf("%d calls through pointers\n", checks);
  return 0;
}
