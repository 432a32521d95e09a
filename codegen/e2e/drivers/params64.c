/* 64-bit parameters and results against C: every procedure over a table of
   64-bit edge values in each 64-bit position and 32-bit edge values in each
   32-bit one. */
#include <limits.h>
#include <stdio.h>

#include "twin.h"

/* main runs the procedures add64, sub3, chain, lo_mix, and_not and through_c over pairs from wide,
   and compares each result with its c_ twin. The twins compute in unsigned arithmetic, so that
   wraparound is defined in C. ccomb() and cpick() serve the twins too, and have external linkage
   so that code outside can call them. */
typedef long long i64;
typedef unsigned long long u64;

/* k is sign-extended before the subtraction: k = -1 becomes 64 one bits, so the result grows by 1. */
i64 ccomb(i64 x, int k, i64 y) { return (i64)((u64)x * 3u + (u64)y - (u64)(i64)k); }
u64 cpick(int k, u64 x) { return (x >> k) ^ 0x8000000000000001ull; }

static i64 c_add64(i64 a, i64 b) { return (i64)((u64)a + (u64)b); }
static u64 c_sub3(u64 a, u64 b, u64 c) { return (a - b) ^ c; }
/* Only the low halves of a and b reach the result, but the 64-bit parameters lie between i and j,
   so j is wrong if their width is miscounted. */
static int c_lo_mix(int i, i64 a, u64 b, int j) {
  return (int)((unsigned)i - (unsigned)j + (unsigned)((u64)a ^ b));
}
static i64 c_and_not(i64 a, int i, i64 b) {
  (void)i;
  return ~a & b;
}
/* The arguments swap places: ccomb() gets b first and yields 3b + a - k, so subtracting a leaves
   3b - k, modulo 2**64. */
static i64 c_through_c(i64 a, int k, i64 b) { return (i64)((u64)ccomb(b, k, a) - (u64)a); }
static u64 c_chain(u64 a, u64 b, u64 c) {
  return c_sub3((u64)c_add64((i64)a, (i64)b), c, cpick(3, a)) | b;
}

static const u64 wide[] = {0,
                           1,
                           0xffffffffull,
                           0x100000000ull,
                           0x7fffffffffffffffull,
                           0x8000000000000000ull,
                           0xffffffffffffffffull,
                           0x123456789abcdef0ull,
                           0x00000000fffffffeull,
                           0xfffffffe00000001ull};
static const int narrow[] = {INT_MIN, -1, 0, 1, INT_MAX};
#define NW (sizeof wide / sizeof wide[0])
#define NN (sizeof narrow / sizeof narrow[0])

static int bad = 0;

static void check(const char *what, u64 got, u64 want, u64 a, u64 b) {
  if (got != want) {
    printf("MISMATCH %s %#llx %#llx: got %#llx, C gives %#llx\n", what, a, b, got, want);
    bad = 1;
  }
}

int main(void) {
  unsigned long checks = 0;
  for (unsigned x = 0; x < NW; ++x)
    for (unsigned y = 0; y < NW; ++y) {
      /* As 3 and the table length 10 share no factor, c takes each of the ten values once while y
         runs through them for a given x. */
      u64 a = wide[x], b = wide[y], c = wide[(x + 3 * y) % NW];
      check("add64", (u64)add64((i64)a, (i64)b), (u64)c_add64((i64)a, (i64)b), a, b);
      check("sub3", sub3(a, b, c), c_sub3(a, b, c), a, b);
      check("chain", chain(a, b, c), c_chain(a, b, c), a, b);
      checks += 3;
      for (unsigned n = 0; n < NN; ++n) {
        int i = narrow[n], j = narrow[(n + x) % NN];
        /* Going through unsigned keeps the upper half zero, so a negative result prints as 32
           bits. */
        check("lo_mix", (u64)(unsigned)lo_mix(i, (i64)a, b, j),
              (u64)(unsigned)c_lo_mix(i, (i64)a, b, j), a, b);
        check("and_not", (u64)and_not((i64)a, i, (i64)b), (u64)c_and_not((i64)a, i, (i64)b), a, b);
        check("through_c", (u64)through_c((i64)a, n, (i64)b), (u64)c_through_c((i64)a, n, (i64)b),
              a, b);
        checks += 3;
      }
    }
  printf("%lu checks\n", checks);
  return bad;
}
