/* Structure results across the C boundary, against C computing the same:
   generated code returning { a, b, c } to C, and calling C's cmk into a
   global, into a local that it returns, and for nothing. */
#include <stdio.h>

struct s12 {
  int a, b, c;
};
struct s12 g;
struct s12 make3(int a, int b, int c);
void cglobal(int x);
struct s12 clocal(int x);
void cdrop(int x);

static int cmk_calls, bad;

struct s12 cmk(int x) {
  ++cmk_calls;
  struct s12 s = {x, x ^ 0x5555, -x};
  return s;
}

static void check(const char *what, int x, struct s12 got, struct s12 want) {
  if (got.a != want.a || got.b != want.b || got.c != want.c) {
    printf("MISMATCH %s(%d): {%d, %d, %d}, C gives {%d, %d, %d}\n", what, x, got.a, got.b, got.c,
           want.a, want.b, want.c);
    bad = 1;
  }
}

int main(void) {
  static const int values[] = {0, 1, -1, 12345, -2147483647 - 1, 2147483647};
  for (unsigned i = 0; i < sizeof values / sizeof values[0]; ++i) {
    int x = values[i];
    struct s12 want = {x, x ^ 0x5555, (int)(0u - (unsigned)x)};
    struct s12 three = {x, -7, x ^ 3};
    check("make3", x, make3(x, -7, x ^ 3), three);
    cglobal(x);
    check("cglobal", x, g, want);
    check("clocal", x, clocal(x), want);
    int before = cmk_calls;
    g.a = g.b = g.c = 99;
    cdrop(x);
    if (cmk_calls != before + 1 || g.a != 99 || g.b != 99 || g.c != 99) {
      printf("MISMATCH cdrop(%d)\n", x);
      bad = 1;
    }
  }
  printf("%d calls of cmk\n", cmk_calls);
  return bad;
}
