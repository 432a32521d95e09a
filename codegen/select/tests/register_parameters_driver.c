/* Procedures that receive their parameters in registers, against C: each
   through its plain wrapper, and the JavaInternal2 and ThisCall ones also
   called directly as regparm(2) and thiscall functions; the _System ones,
   which take all their parameters on the stack, and the unprototyped
   _Optlink ones, which find no descriptor after a plain call, as plain
   functions. */
#include <limits.h>
#include <stdio.h>

#include "twin.h"

/* Compares the results of procedures with those of C twins that do the same arithmetic on the same
   arguments. The macros take one name prefix at a time through its w_ wrappers over tables of edge
   values, and main then calls some of the procedures directly. check and check_real count each
   comparison and set bad on a difference, so a run goes on past a mismatch. bad ends up as the
   exit status. */
typedef long long i64;
/* The integer twins compute in unsigned types, where wrapping is defined, and convert back at the
   end. In signed arithmetic the extreme table values would overflow. */
typedef unsigned long long u64;

/* b and f are widened with zeros, c and e with their sign. With c = -1 and all others 0 the sum is
   0xffffffff, which comes back as -1. */
static int c_mix6(int a, unsigned char b, short c, unsigned d, signed char e, unsigned short f) {
  return (int)((((((unsigned)a - b) + (unsigned)(int)c) ^ d) - (unsigned)(int)e) + f);
}
static i64 c_add64(i64 a, i64 b) { return (i64)((u64)a + (u64)b); }
static u64 c_sub3(u64 a, u64 b, u64 c) { return (a - b) ^ c; }
static int c_lo_mix(int i, i64 a, u64 b, int j) {
  return (int)((unsigned)i - (unsigned)j + (unsigned)((u64)a ^ b));
}
/* The 32-bit i - j + k wraps first and is then widened with its sign. i = 0, j = 1, k = 0 gives
   -1, so the result is a + 1 and not a - 0xffffffff. */
static i64 c_mid64(int i, int j, i64 a, int k) {
  return (i64)((u64)a - (u64)(i64)(int)((unsigned)i - (unsigned)j + (unsigned)k));
}
static double c_fsum(double a, int i, float b, double c, double d, double e) {
  return (a - b) * c + d - e + i;
}
static double c_fpick(double a, double b, double c) {
  (void)a;
  (void)b;
  return c;
}
/* m and n must not be negative, or the recursion misses its base case. One call's value is an
   argument of the next: c_ack(1, 1) is c_ack(0, c_ack(1, 0)), that is c_ack(0, 2) = 3. */
static int c_ack(int m, int n) {
  if (m == 0)
    return n + 1;
  if (n == 0)
    return c_ack(m - 1, 1);
  return c_ack(m - 1, c_ack(m, n - 1));
}

/* The values lie around the 32-bit and the sign borders, so a dropped high word or a lost carry
   between the two words changes a result. */
static const u64 wide[] = {0,
                           1,
                           0xffffffffull,
                           0x100000000ull,
                           0x7fffffffffffffffull,
                           0x8000000000000000ull,
                           0xffffffffffffffffull,
                           0x123456789abcdef0ull};
static const int narrow[] = {INT_MIN, -1, 0, 1, 0x12345678, INT_MAX};
/* Few significant bits: every sum and product below is exact. */
static const double reals[] = {0.0, -1.5, 2.25, 1024.0, -0.125, 3.0e6};
#define NR (sizeof reals / sizeof reals[0])
#define NW (sizeof wide / sizeof wide[0])
#define NN (sizeof narrow / sizeof narrow[0])

static int bad = 0;
static unsigned long checks = 0;

/* a and b serve the message alone; calls with further arguments do not print those. */
static void check(const char *what, u64 got, u64 want, u64 a, u64 b) {
  ++checks;
  if (got != want) {
    printf("MISMATCH %s %#llx %#llx: got %#llx, C gives %#llx\n", what, a, b, got, want);
    bad = 1;
  }
}

/* The comparison is exact. A NaN would count as a mismatch, while -0.0 equals 0.0. The message
   shows six significant digits, so two values that differ further down can look the same there. */
static void check_real(const char *what, double got, double want) {
  ++checks;
  if (got != want) {
    printf("MISMATCH %s: got %g, C gives %g\n", what, got, want);
    bad = 1;
  }
}

/* The index of c moves by 3 for each y. As 3 and the table length 8 have no common factor, c takes
   every entry of wide once for each x; a length divisible by 3 would lose that. */
#define CHECK_ALL(P)                                                                               \
  for (unsigned x = 0; x < NW; ++x)                                                                \
    for (unsigned y = 0; y < NW; ++y) {                                                            \
      u64 a = wide[x], b = wide[y], c = wide[(x + 3 * y) % NW];                                    \
      check(#P "add64", (u64)w_##P##_add64((i64)a, (i64)b), (u64)c_add64((i64)a, (i64)b), a, b);   \
      check(#P "sub3", w_##P##_sub3(a, b, c), c_sub3(a, b, c), a, b);                              \
      for (unsigned n = 0; n < NN; ++n) {                                                          \
        int i = narrow[n], j = narrow[(n + x) % NN], k = narrow[(n + y) % NN];                     \
        check(#P "lo_mix", (u64)(unsigned)w_##P##_lo_mix(i, (i64)a, b, j),                         \
              (u64)(unsigned)c_lo_mix(i, (i64)a, b, j), a, b);                                     \
        check(#P "mid64", (u64)w_##P##_mid64(i, j, (i64)a, k), (u64)c_mid64(i, j, (i64)a, k), a,   \
              b);                                                                                  \
        check(#P "mix6",                                                                           \
              (u64)(unsigned)w_##P##_mix6(i, (unsigned char)a, (short)b, (unsigned)c,              \
                                          (signed char)j, (unsigned short)k),                      \
              (u64)(unsigned)c_mix6(i, (unsigned char)a, (short)b, (unsigned)c, (signed char)j,    \
                                    (unsigned short)k),                                            \
              a, b);                                                                               \
      }                                                                                            \
    }                                                                                              \
  for (int m = 0; m <= 2; ++m)                                                                     \
    for (int n = 0; n <= 3; ++n)                                                                   \
      check(#P "ack", (u64)w_##P##_ack(m, n), (u64)c_ack(m, n), (u64)m, (u64)n);                   \
  for (unsigned x = 0; x < NR; ++x)                                                                \
    for (unsigned y = 0; y < NR; ++y) {                                                            \
      double a = reals[x], b = reals[y], c = reals[(x + y) % NR];                                  \
      check_real(#P "fpick", w_##P##_fpick(a, b, c), c_fpick(a, b, c));                            \
    }

/* No unprototyped procedure takes a float. */
#define CHECK_FSUM(P)                                                                              \
  for (unsigned x = 0; x < NR; ++x)                                                                \
    for (unsigned y = 0; y < NR; ++y) {                                                            \
      double a = reals[x], b = reals[y], c = reals[(x + y) % NR], d = reals[(x + 2 * y) % NR];     \
      int i = (int)(x * 7) - 20;                                                                   \
      check_real(#P "fsum", w_##P##_fsum(a, i, (float)b, c, d, -a),                                \
                 c_fsum(a, i, (float)b, c, d, -a));                                                \
    }

int main(void) {
  CHECK_ALL(o)
  CHECK_ALL(j)
  CHECK_ALL(t)
  CHECK_ALL(s)
  CHECK_ALL(u)
  CHECK_FSUM(o)
  CHECK_FSUM(j)
  CHECK_FSUM(t)
  CHECK_FSUM(s)
  /* Procedures called by C itself. */
  for (unsigned n = 0; n < NN; ++n)
    for (unsigned x = 0; x < NW; ++x) {
      int i = narrow[n], j = narrow[(n + x) % NN];
      u64 a = wide[x];
      /* The arguments are cut from one a. 0x123456789abcdef0 gives b = 0xf0, c = 0xbcde (negative
         as a short), d = 0x56789abc and f = 0x3456. want is computed once because the four calls
         below share these arguments. */
      int want = c_mix6(i, (unsigned char)a, (short)(a >> 8), (unsigned)(a >> 16), (signed char)j,
                        (unsigned short)(a >> 40));
#define DIRECT(F)                                                                                  \
  check(#F,                                                                                        \
        (u64)(unsigned)F(i, (unsigned char)a, (short)(a >> 8), (unsigned)(a >> 16),                \
                         (signed char)j, (unsigned short)(a >> 40)),                               \
        (u64)(unsigned)want, a, (u64)i);
      DIRECT(j_mix6)
      DIRECT(t_mix6)
      DIRECT(s_mix6)
      DIRECT(u_mix6)
    }
  for (int m = 0; m <= 2; ++m)
    for (int n = 0; n <= 3; ++n) {
      check("j_ack", (u64)j_ack(m, n), (u64)c_ack(m, n), (u64)m, (u64)n);
      check("t_ack", (u64)t_ack(m, n), (u64)c_ack(m, n), (u64)m, (u64)n);
      check("s_ack", (u64)s_ack(m, n), (u64)c_ack(m, n), (u64)m, (u64)n);
      check("u_ack", (u64)u_ack(m, n), (u64)c_ack(m, n), (u64)m, (u64)n);
    }
  /* With the present tables this is 7024: 1328 for each of five CHECK_ALL, 36 for each of four
     CHECK_FSUM, 192 direct mix6 calls and 48 direct ack calls. The end-to-end test looks for the
     word, so output that stops before this line fails it. */
  printf("%lu checks\n", checks);
  return bad;
}
