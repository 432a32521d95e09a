/* Checked operations against C: the procedure raises the overflow interrupt
   (SIGSEGV under Linux) exactly when the exact result does not fit 32 bits,
   and otherwise stores the exact result. */
#include <limits.h>
#include <setjmp.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>

/* Each entry of ops is run over edge operands that main leaves in x and y. check() works out the
   answer in 64 bits, arms the jump buffer and calls the procedure, which either returns with r
   stored or traps, whereupon on_trap() jumps back with the signal number. The handlers must be
   installed before the first check. */
int x, y, r;

enum {
  OP_ADD,
  OP_SUB,
  OP_MUL,
  OP_NEG,
  OP_ABS,
  OP_SHLV,
  OP_ADDI,
  OP_ADDK,
  OP_SUBK,
  OP_MULK,
  OP_SHLK
};
struct op {
  void (*proc)(void);
  int kind;
  int k;        /* the constant operand */
  int constant; /* both operands constants: x is `left` */
  int left;
};
#include "twin.h"

static sigjmp_buf trap;
static void on_trap(int sig) { siglongjmp(trap, sig); }

/* The exact result of the operation on x and y. */
static int64_t exact(const struct op *o) {
  int64_t a = x, b = y, k = o->k;
  switch (o->kind) {
  case OP_ADD:
    return a + b;
  case OP_SUB:
    return a - b;
  case OP_MUL:
    return a * b;
  case OP_NEG:
    return -a;
  case OP_ABS:
    return a < 0 ? -a : a;
  case OP_SHLV:
    /* A count above 31 overflows for any nonzero value, so INT64_MAX stands in as a result that
       cannot fit; zero stays 0. Up to 31 the product is at most 2**62 in size and so exact: -1 by
       31 gives INT_MIN, which fits, but 1 by 31 gives 2147483648, which does not. */
    return b > 31 ? (a != 0 ? INT64_MAX : 0) : a * ((int64_t)1 << b);
  case OP_ADDI:
  case OP_ADDK:
    return a + k;
  case OP_SUBK:
    return a - k;
  case OP_MULK:
    return a * k;
  default: /* OP_SHLK */
    return k > 31 ? (a != 0 ? INT64_MAX : 0) : a * ((int64_t)1 << k);
  }
}

static int bad;

static void check(const struct op *o, int i) {
  int64_t want = exact(o);
  int overflow = want < INT_MIN || want > INT_MAX;
  r = 0x5a5a5a5a;
  /* Saving the signal mask matters: SIGSEGV is blocked while its handler runs, and siglongjmp must
     unblock it or the next trap would end the program. */
  int sig = sigsetjmp(trap, 1);
  if (sig == 0) {
    o->proc();
    printf("%d %d %d: %d\n", i, x, y, r);
    if (overflow || r != (int)want) {
      printf("MISMATCH operation %d (kind %d, k %d) on %d, %d: C gives %s%lld\n", i, o->kind, o->k,
             x, y, overflow ? "overflow of " : "", (long long)want);
      bad = 1;
    }
    return;
  }
  printf("%d %d %d: overflow\n", i, x, y);
  if (!overflow || sig != SIGSEGV) {
    printf("MISMATCH operation %d (kind %d, k %d) on %d, %d: signal %d, C gives %lld\n", i, o->kind,
           o->k, x, y, sig, (long long)want);
    bad = 1;
  }
}

int main(void) {
  /* 46341 is the smallest positive value whose square, 2147488281, exceeds INT_MAX. */
  static const int v[] = {INT_MIN, INT_MIN + 1, -65536, -1000, -2,    -1,          0,
                          1,       2,           1000,   46341, 65536, INT_MAX - 1, INT_MAX};
  const int n = sizeof v / sizeof v[0];
  struct sigaction sa = {0};
  sa.sa_handler = on_trap;
  sigaction(SIGSEGV, &sa, 0);
  /* Caught so that a bus error is reported as a mismatch, even where overflow is expected. */
  sigaction(SIGBUS, &sa, 0);
  for (int i = 0; i < (int)(sizeof ops / sizeof ops[0]); ++i) {
    const struct op *o = &ops[i];
    if (o->constant) {
      x = o->left;
      y = o->k;
      check(o, i);
    } else if (o->kind == OP_SHLV) {
      for (int a = 0; a < n; ++a)
        for (y = 0; y <= 40; ++y) {
          x = v[a];
          check(o, i);
        }
    } else {
      for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b) {
          x = v[a];
          y = v[b];
          check(o, i);
        }
    }
  }
  return bad;
}
