/* Checked operations on 1- and 2-byte values against C: the procedure
   raises the overflow interrupt (SIGSEGV under Linux) exactly when the exact
   result leaves the range of its size, and otherwise stores it; a byte
   multiplication never traps and stores the product's low byte. */
#include <setjmp.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>

/* Entries of size 1 work on x1, y1 and r1, those of size 2 on x2, y2 and r2. For each operand pair
   check() computes the exact result in 64 bits, decides whether it must trap, loads the globals
   and calls the procedure under sigsetjmp; a trap comes back through on_trap() as a nonzero signal
   number. */
signed char x1, y1, r1;
short x2, y2, r2;

enum { OP_ADD, OP_SUB, OP_MUL, OP_NEG, OP_SHLV, OP_ADDI, OP_ADDK, OP_SUBK, OP_MULK, OP_SHLK };
struct op {
  void (*proc)(void);
  int size;
  int kind;
  int k; /* the constant operand */
};
#include "twin.h"

static sigjmp_buf trap;
static void on_trap(int sig) { siglongjmp(trap, sig); }

/* The 64-bit product stays exact for counts up to 31; beyond that INT64_MAX marks a nonzero value
   as out of range for either size. As a byte, 1 by 7 gives 128 and overflows, while -1 by 7 gives
   -128 and fits. */
static int64_t shifted(int64_t a, int64_t count) {
  if (count > 31)
    return a != 0 ? INT64_MAX : 0;
  return a * ((int64_t)1 << count);
}

static int64_t exact(const struct op *o, int64_t a, int64_t b) {
  switch (o->kind) {
  case OP_ADD:
    return a + b;
  case OP_SUB:
    return a - b;
  case OP_MUL:
    return a * b;
  case OP_NEG:
    return -a;
  case OP_SHLV:
    return shifted(a, b);
  case OP_ADDI:
  case OP_ADDK:
    return a + o->k;
  case OP_SUBK:
    return a - o->k;
  case OP_MULK:
    return a * o->k;
  default: /* OP_SHLK */
    return shifted(a, o->k);
  }
}

static int bad;

static void check(const struct op *o, int i, int a, int b) {
  int64_t want = exact(o, a, b);
  /* The upper limit follows from the lower: -(-128) - 1 is 127, and -(-32768) - 1 is 32767. */
  int64_t lo = o->size == 1 ? -128 : -32768, hi = -lo - 1;
  int byte_product = o->size == 1 && (o->kind == OP_MUL || o->kind == OP_MULK);
  int overflow = !byte_product && (want < lo || want > hi);
  /* For a byte product only the low byte counts: 100 * 100 is 10000, or 0x2710, so 0x10 = 16 must
     be stored. */
  int64_t stored = byte_product ? (signed char)want : want;
  if (o->size == 1) {
    x1 = (signed char)a;
    y1 = (signed char)b;
    r1 = 0x5a;
  } else {
    x2 = (short)a;
    y2 = (short)b;
    r2 = 0x5a5a;
  }
  /* The 1 saves the signal mask, so that the jump out of the handler unblocks SIGSEGV for the next
     trap. */
  int sig = sigsetjmp(trap, 1);
  if (sig == 0) {
    o->proc();
    int r = o->size == 1 ? r1 : r2;
    printf("%d %d %d: %d\n", i, a, b, r);
    if (overflow || r != stored) {
      printf("MISMATCH operation %d (size %d kind %d k %d) on %d, %d: C gives %s%lld\n", i,
             o->size, o->kind, o->k, a, b, overflow ? "overflow of " : "", (long long)want);
      bad = 1;
    }
    return;
  }
  printf("%d %d %d: overflow\n", i, a, b);
  if (!overflow || sig != SIGSEGV) {
    printf("MISMATCH operation %d (size %d kind %d k %d) on %d, %d: signal %d, C gives %lld\n", i,
           o->size, o->kind, o->k, a, b, sig, (long long)want);
    bad = 1;
  }
}

int main(void) {
  static const int v1[] = {-128, -127, -100, -64, -2, -1, 0, 1, 2, 63, 64, 100, 126, 127};
  static const int v2[] = {-32768, -32767, -1000, -182, -2, -1, 0,
                           1,      2,      181,   182,  1000, 32766, 32767};
  /* Taken from v1 but used for v2 as well, so both tables must keep the same length, now 14. */
  const int n = sizeof v1 / sizeof v1[0];
  struct sigaction sa = {0};
  sa.sa_handler = on_trap;
  sigaction(SIGSEGV, &sa, 0);
  sigaction(SIGBUS, &sa, 0);
  for (int i = 0; i < (int)(sizeof ops / sizeof ops[0]); ++i) {
    const struct op *o = &ops[i];
    const int *v = o->size == 1 ? v1 : v2;
    for (int a = 0; a < n; ++a) {
      if (o->kind == OP_SHLV) {
        for (int b = 0; b <= 40; ++b)
          check(o, i, v[a], b);
      } else {
        for (int b = 0; b < n; ++b)
          check(o, i, v[a], v[b]);
      }
    }
  }
  return bad;
}
