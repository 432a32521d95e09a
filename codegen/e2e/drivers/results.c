/* Parameters and structure results of generated code, against the same
   computations in C. mk is called from generated code: within use12's loop
   it must see its argument at the same stack address every time, and main's
   stack must not move across calls of procedures that return structures. */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

/* main calls procedures that return structures of 12 and 20 bytes and compares what arrives with
   g12, g20 or twin_mk(). mk() counts its calls and, while tracking is set, notes whether its
   argument's address changes. probe() is called before and after the structure calls to compare
   stack positions. */
struct s12 {
  int a, b, c;
};
struct s20 {
  int v[5];
};
struct s12 g12 = {0x11111111, -2, 0x33333333}, r12;
struct s20 g20 = {{1, -2, 3, -4, 0x7fffffff}};
int n12, i;

int mix(int a, int b, int c);
struct s12 get12(int k);
struct s20 get20(void);
struct s12 loc12(void);
void use12(void);
struct s12 fwd(int x);
int second(int y);

static void *mk_address;
static int mk_calls, tracking, moved, bad;

/* Kept apart from mk() so that computing expected values does not add to mk_calls. */
static struct s12 twin_mk(int x) {
  struct s12 s = {x, x * 2 + 1, x * 3 - 7};
  return s;
}

struct s12 mk(int x) {
  ++mk_calls;
  if (tracking && mk_address == 0)
    mk_address = &x;
  else if (tracking && mk_address != (void *)&x)
    moved = 1;
  return twin_mk(x);
}

/* It must not be inlined: its local's address then follows the stack pointer main had at the call,
   so equal answers mean an unmoved stack. */
static uintptr_t __attribute__((noinline)) probe(void) {
  volatile int here = 0;
  return (uintptr_t)&here;
}

static void check(const char *what, int got, int want) {
  printf("%s: %d\n", what, got);
  if (got != want) {
    printf("MISMATCH %s: C gives %d\n", what, want);
    bad = 1;
  }
}

static void check12(const char *what, struct s12 got, struct s12 want) {
  check(what, got.a, want.a);
  check(what, got.b, want.b);
  check(what, got.c, want.c);
}

int main(void) {
  static const int values[] = {-2147483647 - 1, -1000, -1, 0, 1, 7, 65536, 2147483647};
  int n = sizeof values / sizeof values[0];
  for (int p = 0; p < n; ++p)
    for (int q = 0; q < n; ++q)
      for (int r = 0; r < n; ++r) {
        /* Unsigned arithmetic wraps where int would overflow: 7 - 65536 * 65536 gives 7. */
        unsigned want = (unsigned)values[p] - (unsigned)values[q] * (unsigned)values[r];
        if (mix(values[p], values[q], values[r]) != (int)want) {
          printf("MISMATCH mix(%d, %d, %d): C gives %d\n", values[p], values[q], values[r],
                 (int)want);
          bad = 1;
        }
      }
  uintptr_t stack = probe();
  for (int k = 0; k < 50; ++k) {
    struct s12 s = get12(k);
    check12("get12", s, g12);
    check("get12 n12", n12, k);
    /* Changed only after the comparison, so that from the third round on a stale copy of g12 would
       show. */
    g12.a += k;
  }
  struct s20 t = get20();
  printf("get20: %d %d %d %d %d\n", t.v[0], t.v[1], t.v[2], t.v[3], t.v[4]);
  if (memcmp(&t, &g20, sizeof t) != 0) {
    printf("MISMATCH get20\n");
    bad = 1;
  }
  check12("loc12", loc12(), g12);
  tracking = 1;
  use12();
  tracking = 0;
  /* The last call in use12's loop is expected to be mk(99), giving {99, 199, 290}. */
  check12("use12", r12, twin_mk(99));
  check("use12 i", i, 100);
  for (int k = -3; k < 3; ++k) {
    check12("fwd", fwd(k), twin_mk(k));
    check("second", second(k), twin_mk(k).b + k);
  }
  if (probe() != stack) {
    printf("MISMATCH: main's stack moved across the calls\n");
    bad = 1;
  }
  if (moved) {
    printf("MISMATCH: mk saw its argument at different stack addresses\n");
    bad = 1;
  }
  /* 112 is 100 calls from use12, for 0 to 99, plus one each from fwd and second in the six rounds
     above. */
  check("mk calls", mk_calls, 112);
  return bad;
}
