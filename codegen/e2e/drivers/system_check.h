/* Atomic and locked word updates, bit test and set, exchanges, the flags
   register, the time-stamp counter and processor identification against C
   over a table of values; the port, interrupt and thread-block procedures
   are only linked, never called. */
#include <cpuid.h>
#include <stdio.h>
#include <string.h>

/* Runs procedures that take no arguments and exchange everything through globals. For the word
   updates, one_word plants a word between two guard words, calls the procedure and compares the
   word, the guards and r_int with values main works out in plain unsigned arithmetic. It sets p_w,
   v and r_int itself, so cmp, c8 and k must be set before it is called. Flags, counter and cpuid
   have their own checks in main, and a mismatch anywhere ends up in bad, the exit status. */
char *p_w, *r_ptr;
int v, cmp, k, r_int;
unsigned char c8;
#define P(name) void name(void);
P(do_inc4) P(do_dec4) P(do_smp_inc4) P(do_smp_dec4) P(do_xadd4) P(do_smp_xadd4)
P(do_cmpxchg4) P(do_smp_cmpxchg4) P(do_bts) P(do_btr) P(do_smp_bts35) P(do_smp_btr5)
P(do_lxchg) P(do_cxchg) P(do_set_get_flags) P(do_rdtsc) P(do_cpuid) P(do_cpuid_only)
P(do_fence) P(do_inpb) P(do_inpw) P(do_inpd) P(do_outpb) P(do_outpw) P(do_outpd) P(do_int3)
P(do_int33) P(do_enable) P(do_disable) P(do_intreturn) P(do_get_tib) P(do_get_tib_var)
P(do_put_tib) P(do_put_tib_var) P(do_tls) P(if_inc4_eq) P(if_dec4_ne) P(if_smp_inc4)
P(if_smp_dec4_eq) P(if_cmpxchg4_eq)
#undef P

static void (*const linked[])(void) = {do_inpb, do_inpw, do_inpd, do_outpb, do_outpw,
                                       do_outpd, do_int3, do_int33, do_enable, do_disable,
                                       do_intreturn, do_get_tib, do_get_tib_var, do_put_tib,
                                       do_put_tib_var, do_tls};
int __tls_index;

static const unsigned values[] = {0, 1, 2, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFFFFFE,
                                  0x12345678, 0xDEADBEEF, 0x100};
enum { COUNT = sizeof values / sizeof values[0] };
static unsigned words[4];
static int bad;

static void report(const char *what, unsigned before, unsigned arg, unsigned got_word,
                   unsigned want_word, int got, int want) {
  printf("MISMATCH %s word %08x argument %08x: word %08x want %08x, value %d want %d\n", what,
         before, arg, got_word, want_word, got, want);
  bad = 1;
}

/* 0 when the new word is 0, -1 after a carry or borrow out, else 1. */
static int carry_sign(unsigned before, unsigned after, int up) {
  /* Zero is tested first because counting up from 0xFFFFFFFF both wraps and gives 0, and must
     yield 0. With steps of one, -1 therefore arises only from 0 counted down to 0xFFFFFFFF. */
  if (after == 0)
    return 0;
  return (up ? after < before : after > before) ? -1 : 1;
}

static void one_word(const char *what, void (*proc)(void), unsigned before, unsigned arg,
                     unsigned want_word, int want) {
  words[0] = 0xAAAAAAAA;
  words[1] = before;
  words[2] = 0x55555555;
  p_w = (char *)&words[1];
  v = (int)arg;
  /* A filler result, so that a procedure which never stores r_int does not pass on the value left
     by the previous case. */
  r_int = 0x6B6B6B6B;
  proc();
  if (words[1] != want_word || r_int != want || words[0] != 0xAAAAAAAA ||
      words[2] != 0x55555555)
    report(what, before, arg, words[1], want_word, r_int, want);
}

int main(void) {
  for (int i = 0; i < COUNT; ++i) {
    unsigned w = values[i];
    one_word("inc4", do_inc4, w, 0, w + 1, carry_sign(w, w + 1, 1));
    one_word("dec4", do_dec4, w, 0, w - 1, carry_sign(w, w - 1, 0));
    one_word("smp_inc4", do_smp_inc4, w, 0, w + 1, carry_sign(w, w + 1, 1));
    one_word("smp_dec4", do_smp_dec4, w, 0, w - 1, carry_sign(w, w - 1, 0));
    /* Branches on the value: 1 when taken, else 2. */
    one_word("if inc4 == 0", if_inc4_eq, w, 0, w + 1, w + 1 == 0 ? 1 : 2);
    one_word("if dec4 != 0", if_dec4_ne, w, 0, w - 1, w - 1 != 0 ? 1 : 2);
    one_word("if smp_inc4", if_smp_inc4, w, 0, w + 1, w + 1 != 0 ? 1 : 2);
    one_word("if smp_dec4 == 0", if_smp_dec4_eq, w, 0, w - 1, w - 1 == 0 ? 1 : 2);
    /* Bit 35 of a 32-bit word is taken modulo 32, which is bit 3: hence the mask 8, and the old
       bit 3 as the value. */
    one_word("smp_bts 35", do_smp_bts35, w, 0, w | 8, (int)(w >> 3 & 1));
    one_word("smp_btr 5", do_smp_btr5, w, 0, w & ~32u, (int)(w >> 5 & 1));
    for (int j = 0; j < COUNT; ++j) {
      unsigned a = values[j];
      one_word("xadd4", do_xadd4, w, a, w + a, (int)w);
      one_word("smp_xadd4", do_smp_xadd4, w, a, w + a, (int)w);
      one_word("lxchg", do_lxchg, w, a, a, (int)w);
      for (int e = 0; e < 2; ++e) {
        /* Both outcomes are forced: with e = 1 the comparand equals the word and the exchange
           happens, with e = 0 it differs in bit 2 and the word must stay. Either way the value is
           the old word. */
        cmp = e ? (int)w : (int)(w ^ 4);
        one_word("cmpxchg4", do_cmpxchg4, w, a, e ? a : w, (int)w);
        cmp = e ? (int)w : (int)(w ^ 4);
        one_word("smp_cmpxchg4", do_smp_cmpxchg4, w, a, e ? a : w, (int)w);
        cmp = e ? (int)w : (int)(w ^ 4);
        /* The branch depends on the old word, not on whether the exchange took place: for w = 0
           and e = 0 the comparand is 4, the word stays 0 and the result is still 1. */
        one_word("if cmpxchg4 == 0", if_cmpxchg4_eq, w, a, e ? a : w, w == 0 ? 1 : 2);
      }
      c8 = (unsigned char)a;
      /* Only the low byte changes: 0x12345678 exchanged with the low byte of 0xDEADBEEF becomes
         0x123456EF, and the value is 0x78. */
      one_word("cxchg", do_cxchg, w, a, (w & ~0xFFu) | (a & 0xFF), (int)(w & 0xFF));
    }
    /* The global k is both the loop counter and the bit number the procedures read. The copy in
       bit is written back after each call, so the sweep and the expected values hold even if a
       procedure changes k. */
    for (k = 0; k < 32; ++k) {
      int bit = k;
      one_word("bts", do_bts, w, 0, w | 1u << bit, (int)(w >> bit & 1));
      k = bit;
      one_word("btr", do_btr, w, 0, w & ~(1u << bit), (int)(w >> bit & 1));
      k = bit;
    }
  }
  /* The arithmetic flags go through popfd and pushfd unchanged. */
  for (unsigned f = 0; f < 64; ++f) {
    /* Spreads the six bits of f over the flag positions 0, 2, 4, 6, 7 and 11. For example f = 63
       gives 0x8D5, the mask used on the value read back. */
    unsigned bits = (f & 1) | (f & 2) << 1 | (f & 4) << 2 | (f & 8) << 3 | (f & 16) << 3 |
                    (f & 32) << 6; /* CF PF AF ZF SF OF */
    /* 0x202 keeps interrupts enabled (bit 9) and sets bit 1, which always reads as one on x86. */
    v = (int)(0x202 | bits);
    do_set_get_flags();
    if (((unsigned)r_int & 0x8D5) != bits) {
      printf("MISMATCH flags %03x read back %08x\n", bits, (unsigned)r_int);
      bad = 1;
    }
  }
  /* The counter moves. */
  do_rdtsc();
  int first = r_int;
  do_rdtsc();
  /* Only a difference is required, not an increase, because r_int holds just 32 bits and may wrap
     between the two readings. */
  if (r_int == first) {
    printf("MISMATCH rdtsc %d twice\n", first);
    bad = 1;
  }
  for (unsigned leaf = 0; leaf < 2; ++leaf) {
    unsigned want[4], got[4] = {0, 0, 0, 0};
    __cpuid(leaf, want[0], want[1], want[2], want[3]);
    v = (int)leaf;
    p_w = (char *)got;
    do_cpuid();
    if (memcmp(got, want, sizeof got) != 0 || r_ptr != (char *)got) {
      printf("MISMATCH cpuid %u: %08x %08x %08x %08x\n", leaf, got[0], got[1], got[2], got[3]);
      bad = 1;
    }
  }
  /* Nothing is compared for these two; the check is that they return and the program reaches its
     last line. */
  do_cpuid_only();
  do_fence();
  printf("%s (%d linked)\n", bad ? "wrong" : "right", (int)(sizeof linked / sizeof linked[0]));
  return bad;
}
