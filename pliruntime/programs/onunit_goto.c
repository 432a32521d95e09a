/* The twin of onunit_goto.wca in C: its ON-units are functions the divide
   and the signal call, its GO TOs longjmp to the blocks' resumption points;
   the output is SYSPRINT's list-directed layout (a form feed first, each
   SKIP a line feed, an item and one blank, the next item at column 25, a
   FIXED BINARY(31) value right-aligned in 14 positions). */
#include <setjmp.h>
#include <stdio.h>

static jmp_buf main_point, p1_point;
static volatile int n = 1000, d = 0, q;

static void put(const char *text, int skip) { printf(skip ? "\n%s " : "\f%s ", text); }

static void put_value(const char *text, int value) { printf("\n%-24s%14d ", text, value); }

static void zerodivide_unit(void) {
  put("ZERODIVIDE", 1);
  longjmp(p1_point, 5);
}

static void overdrawn_unit(void) {
  put("OVERDRAWN", 1);
  longjmp(main_point, 7);
}

static __attribute__((noinline)) void p3(void) {
  if (d == 0)
    zerodivide_unit();
  q = n / d;
  put("NOT HERE", 1);
}

static __attribute__((noinline)) void p2(void) {
  p3();
  put("NOT HERE", 1);
}

static __attribute__((noinline)) void p3s(void) {
  overdrawn_unit();
  put("NOT HERE", 1);
}

static __attribute__((noinline)) void p2s(void) {
  p3s();
  put("NOT HERE", 1);
}

static __attribute__((noinline)) void p1(void) {
  int jv = setjmp(p1_point);
  if (jv == 0) {
    p2();
    put("NOT HERE", 1);
  }
  put_value("IN P1", jv);
  p2s();
  put("NOT HERE", 1);
}

int main(void) {
  put("BEFORE", 0);
  int jv = setjmp(main_point);
  if (jv == 0) {
    p1();
    put("NOT HERE", 1);
  }
  put_value("IN MAIN", jv);
  return 0;
}
