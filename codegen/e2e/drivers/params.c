/* Parameters against C: every procedure over the values INT_MIN, -1, 0, 1
   and INT_MAX in each position (patterns of them for 20 parameters); one
   that passes its parameters on to another and to C; recursion. */
#include <limits.h>
#include <stdio.h>

#include "twin.h"

int pass3(int x, int y, int z);
int ack(int m, int n);
int fib(int k);

int cmix(int a, int b) { return (int)((unsigned)a * 3u + (unsigned)b); }

static const int values[5] = {INT_MIN, -1, 0, 1, INT_MAX};
static int bad = 0;

static void check(const char *what, int got, int want) {
  if (got != want) {
    printf("MISMATCH %s: got %d, C gives %d\n", what, got, want);
    bad = 1;
  }
}

#define V(i) values[(i) % 5]
#define ARGS20(a)                                                                                  \
  a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11], a[12], a[13], a[14],   \
      a[15], a[16], a[17], a[18], a[19]

/* pn with each value cast to its parameter's type. */
static void check_pn(const int d[6]) {
  signed char s1 = (signed char)d[0];
  unsigned char u1 = (unsigned char)d[1];
  short s2 = (short)d[2];
  unsigned short u2 = (unsigned short)d[3];
  check("pn", pn(s1, u1, s2, u2, d[4], (unsigned)d[5]), c_pn(s1, u1, s2, u2, d[4], (unsigned)d[5]));
}

/* n values drawn from the extremes of the narrow types. */
static void draw_narrow(int *a, int n, unsigned *seed) {
  static const int narrow[12] = {INT_MIN, -1,  0,     1,      INT_MAX, 127,
                                 -128,    255, 32767, -32768, 65535,   40000};
  for (int j = 0; j < n; ++j) {
    *seed = *seed * 1103515245u + 12345u;
    a[j] = narrow[(*seed >> 16) % 12];
  }
}

int main(void) {
  int calls = 0;
  for (int i = 0; i < 15625; ++i) {
    int d[6];
    for (int j = 0, k = i; j < 6; ++j, k /= 5)
      d[j] = values[k % 5];
    if (i < 5) {
      check("p1", p1(d[0]), c_p1(d[0]));
      ++calls;
    }
    if (i < 25) {
      check("p2", p2(d[0], d[1]), c_p2(d[0], d[1]));
      ++calls;
    }
    if (i < 125) {
      check("p3", p3(d[0], d[1], d[2]), c_p3(d[0], d[1], d[2]));
      int want = (int)((unsigned)c_p3(d[2], d[0], d[1]) - (unsigned)cmix(d[1], d[2]));
      check("pass3", pass3(d[0], d[1], d[2]), want);
      calls += 2;
    }
    if (i < 625) {
      check("p4", p4(d[0], d[1], d[2], d[3]), c_p4(d[0], d[1], d[2], d[3]));
      ++calls;
    }
    if (i < 3125) {
      check("p5", p5(d[0], d[1], d[2], d[3], d[4]), c_p5(d[0], d[1], d[2], d[3], d[4]));
      ++calls;
    }
    check("p6", p6(d[0], d[1], d[2], d[3], d[4], d[5]), c_p6(d[0], d[1], d[2], d[3], d[4], d[5]));
    check_pn(d);
    calls += 2;
  }
  for (int i = 0; i < 200; ++i) {
    int a[20];
    for (int j = 0; j < 20; ++j)
      a[j] = V(i * 7 + j * 3 + j * j * (i % 3));
    check("p20", p20(ARGS20(a)), c_p20(ARGS20(a)));
    ++calls;
  }
  // Narrow parameters over their own extremes as well.
  for (unsigned i = 0, seed = 7; i < 2000; ++i) {
    int d[6];
    draw_narrow(d, 6, &seed);
    check_pn(d);
    ++calls;
  }
  // Twenty parameters of those types, each value converted by the prototype.
  for (unsigned i = 0, seed = 11; i < 2000; ++i) {
    int a[20];
    draw_narrow(a, 20, &seed);
    check("pw", pw(ARGS20(a)), c_pw(ARGS20(a)));
    ++calls;
  }
  check("ack(2, 3)", ack(2, 3), 9);
  check("ack(1, 5)", ack(1, 5), 7);
  check("ack(3, 3)", ack(3, 3), 61);
  check("fib(20)", fib(20), 6765);
  check("fib(1)", fib(1), 1);
  printf("%d calls, ack(2, 3) = %d, fib(20) = %d\n", calls, ack(2, 3), fib(20));
  return bad;
}
