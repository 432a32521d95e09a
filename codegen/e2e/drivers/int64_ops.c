/* 64-bit division, remainder, absolute value, shifts by constants and by a
   variable count, widening products and conversions, against C. A count of
   64 or more shifts every bit out (all sign bits for >> of a signed value).
   The operations on constants come from the corpus generator's table. */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "twin.h"

/* For each ordered pair of table values main loads the input globals, calls arith() and shared(),
   and compares the result globals with C. The shifts in by_constants() and by_count() depend on
   the first value only, so they run once per outer step. constants() takes no input from main and
   runs once at the end, its results checked by folded() against the arrays fold_a, fold_b and
   fold_op. All comparisons pass through check() as unsigned 64-bit values, and bad becomes the
   exit status. */
int64_t sa, sb, sq, sr, sabs, smul, us, vl, vr;
uint64_t ua, ub, uq, ur, umul, su, vu;
double sd, ud, din, dun;
float sf, uf, fin, fun;
int64_t dsi, fsi;
uint64_t dui, fui;
int32_t n, ms4;
uint32_t mu4;
uint32_t vlow;
int8_t xs1, as1, bs1;
uint8_t xu1, au1, bu1;
int16_t xs2, as2, bs2;
uint16_t xu2, au2, bu2;
int32_t xs4, as4, bs4;
uint32_t xu4, au4, bu4;
int64_t ws1s, wu1s, ws2s, wu2s, ws4s, wu4s;
uint64_t ws1u, wu1u, ws2u, wu2u, ws4u, wu4u;
/* Indexed by the shift count, 0 to 70, so the last seven entries are counts of 64 and more. */
int64_t shl_k[71], sar_k[71];
uint64_t shr_k[71];
void arith(void);
void by_constants(void);
void by_count(void);
void constants(void);
void shared(void);
/* Slots 0 to 5 belong to the signed relations and 6 to 11 to the unsigned ones. */
uint64_t shared_w[12];
int32_t shared_r[12];
uint64_t fold_r[N_FOLD];

static int bad;

static void check(const char *what, uint64_t a, uint64_t b, uint64_t got, uint64_t want) {
  if (got != want) {
    printf("MISMATCH %s %#llx %#llx: %#llx, C %#llx\n", what, (unsigned long long)a,
           (unsigned long long)b, (unsigned long long)got, (unsigned long long)want);
    bad = 1;
  }
}

/* C leaves a shift by 64 or more undefined, so these helpers spell the result out; k must not be
   negative. shl(1, 63) is 0x8000000000000000 and shl(1, 64) is 0. */
static uint64_t shl(uint64_t a, int k) { return k >= 64 ? 0 : a << k; }
static uint64_t shr(uint64_t a, int k) { return k >= 64 ? 0 : a >> k; }
/* Clamping to 63 leaves copies of the sign bit, given that >> of a negative value is arithmetic,
   as in gcc: sar(-7, 70) is -1. */
static int64_t sar(int64_t a, int k) { return a >> (k >= 64 ? 63 : k); }

/* The bits of a value rounded to its type (a parameter is stored as one). */
static uint64_t dbits(double d) {
  uint64_t b;
  memcpy(&b, &d, sizeof b);
  return b;
}
static uint32_t fbits(float f) {
  uint32_t b;
  /* The 32 bits are zero-extended when passed to check(), so float results compare there too. */
  memcpy(&b, &f, sizeof b);
  return b;
}

/* What operation `op` of the constants table gives for a and b. */
static uint64_t folded(int op, uint64_t a, uint64_t b) {
  int64_t x = (int64_t)a, y = (int64_t)b;
  switch (op) {
  case 0:
    return a + b;
  case 1:
    return a - b;
  case 2:
    return a * b;
  case 3:
    /* The division cases need a nonzero b, and the signed ones must not be given INT64_MIN with
       -1; nothing here tests for that. */
    return (uint64_t)(x / y);
  case 4:
    return (uint64_t)(x % y);
  case 5:
    return a / b;
  case 6:
    return a % b;
  case 7:
    return 0 - a;
  case 8:
    return ~a;
  case 9:
    /* Negating as unsigned keeps the smallest value defined: 0x8000000000000000 gives itself. */
    return x < 0 ? 0 - a : a;
  case 10:
    return shl(a, (int)b);
  case 11:
    return (uint64_t)sar(x, (int)b);
  case 12:
    return shr(a, (int)b);
  case 13:
    /* The low word is sign-extended here and zero-extended in the default case: 0x80000000 becomes
       0xffffffff80000000 here and stays 0x80000000 there. */
    return (uint64_t)(int64_t)(int32_t)a;
  default:
    return (uint32_t)a;
  }
}

int main(void) {
  static const uint64_t v[] = {0,
                               1,
                               2,
                               7,
                               0xffffffffu,
                               0x100000000ull,
                               0x7fffffffffffffffull,
                               0x8000000000000000ull,
                               0xffffffffffffffffull,
                               0xfffffffffffffff9ull,
                               0xfffffffe00000001ull,
                               0x123456789abcdef0ull,
                               0x00000001ffffffffull,
                               0x80000000ull,
                               0xffffffff80000000ull};
  const int nv = (int)(sizeof v / sizeof v[0]);
  for (int i = 0; i < nv; ++i)
    for (int j = 0; j < nv; ++j) {
      uint64_t a = v[i], b = v[j];
      int64_t x = (int64_t)a, y = (int64_t)b;
      /* No division by 0 and no INT64_MIN / -1. */
      int64_t sy = y == 0 || (x == INT64_MIN && y == -1) ? 3 : y;
      /* Unsigned division has no overflowing quotient, so only 0 is replaced. */
      uint64_t uy = b == 0 ? 3 : b;
      sa = x;
      sb = sy;
      ua = a;
      ub = uy;
      xs4 = (int32_t)a;
      ms4 = (int32_t)b;
      /* The unsigned factor comes from the high word while the signed one comes from the low word,
         so a = 0xfffffffe00000001 gives xs4 = 1 and xu4 = 0xfffffffe. */
      xu4 = (uint32_t)(a >> 32);
      mu4 = (uint32_t)b;
      xs1 = (int8_t)a;
      xu1 = (uint8_t)a;
      xs2 = (int16_t)a;
      xu2 = (uint16_t)a;
      /* In range for the 64-bit results, with fractions for the small ones. */
      din = (double)x * 0.75 + 0.25;
      /* Scaling by 0.75 keeps even the largest a below 2^64, yet above the signed range. For a = 7
         the value is 5.75, which must truncate to 5. */
      dun = (double)a * 0.75 + 0.5;
      fin = (float)x * 0.75f + 0.25f;
      fun = (float)a * 0.75f + 0.5f;
      arith();
      check("int64->double", a, 0, dbits(sd), dbits((double)x));
      check("uint64->double", a, 0, dbits(ud), dbits((double)a));
      check("int64->float", a, 0, fbits(sf), fbits((float)x));
      check("uint64->float", a, 0, fbits(uf), fbits((float)a));
      check("double->int64", a, 0, (uint64_t)dsi, (uint64_t)(int64_t)din);
      check("double->uint64", a, 0, dui, (uint64_t)dun);
      check("float->int64", a, 0, (uint64_t)fsi, (uint64_t)(int64_t)fin);
      check("float->uint64", a, 0, fui, (uint64_t)fun);
      check("div", a, (uint64_t)sy, (uint64_t)sq, (uint64_t)(x / sy));
      check("rem", a, (uint64_t)sy, (uint64_t)sr, (uint64_t)(x % sy));
      check("udiv", a, uy, uq, a / uy);
      check("urem", a, uy, ur, a % uy);
      check("abs", a, 0, (uint64_t)sabs, x < 0 ? 0 - a : a);
      /* One factor is widened before multiplying, otherwise C would form a 32-bit product:
         INT32_MIN squared is 2^62. */
      check("smul", (uint64_t)xs4, (uint64_t)ms4, (uint64_t)smul, (uint64_t)((int64_t)xs4 * ms4));
      check("umul", xu4, mu4, umul, (uint64_t)xu4 * mu4);
      /* Changing only the signedness keeps all 64 bits, so a itself is expected. */
      check("su", a, 0, su, a);
      check("us", a, 0, (uint64_t)us, a);
      /* The source type decides the extension, not the target: for a = 0xffffffff, xs1 is -1 and
         widens to all ones, while xu1 widens to 255. */
      check("s1->s", a, 0, (uint64_t)ws1s, (uint64_t)(int64_t)xs1);
      check("s1->u", a, 0, ws1u, (uint64_t)xs1);
      check("u1->s", a, 0, (uint64_t)wu1s, (uint64_t)(int64_t)xu1);
      check("u1->u", a, 0, wu1u, (uint64_t)xu1);
      check("s2->s", a, 0, (uint64_t)ws2s, (uint64_t)(int64_t)xs2);
      check("s2->u", a, 0, ws2u, (uint64_t)xs2);
      check("u2->s", a, 0, (uint64_t)wu2s, (uint64_t)(int64_t)xu2);
      check("u2->u", a, 0, wu2u, (uint64_t)xu2);
      check("s4->s", a, 0, (uint64_t)ws4s, (uint64_t)(int64_t)xs4);
      check("s4->u", a, 0, ws4u, (uint64_t)(int64_t)xs4);
      check("u4->s", a, 0, (uint64_t)wu4s, (uint64_t)(int64_t)xu4);
      check("u4->u", a, 0, wu4u, (uint64_t)xu4);
      /* Both sides are widened in the same way after narrowing, so the comparison covers the
         narrow value and its sign. */
      check("->s1", a, 0, (uint64_t)as1, (uint64_t)(int8_t)x);
      check("->u1", a, 0, au1, (uint8_t)x);
      check("->s2", a, 0, (uint64_t)as2, (uint64_t)(int16_t)x);
      check("->u2", a, 0, au2, (uint16_t)x);
      check("->s4", a, 0, (uint64_t)as4, (uint64_t)(int32_t)x);
      check("->u4", a, 0, au4, (uint32_t)x);
      check("->s1 of u", a, 0, (uint64_t)bs1, (uint64_t)(int8_t)a);
      check("->u2 of u", a, 0, bu2, (uint16_t)a);
      check("->u1 of u", a, 0, bu1, (uint8_t)a);
      check("->s2 of u", a, 0, (uint64_t)bs2, (uint64_t)(int16_t)a);
      check("->s4 of u", a, 0, (uint64_t)bs4, (uint64_t)(int32_t)a);
      check("->u4 of u", a, 0, bu4, (uint32_t)a);
      for (int k = 0; k < 12; ++k) {
        /* The fill shows whether a slot was written: it must survive where the relation does not
           hold. */
        shared_w[k] = 0x5a5a5a5a5a5a5a5aull;
        shared_r[k] = 0;
      }
      shared();
      {
        /* The sums wrap in unsigned arithmetic before the signed view is taken: INT64_MAX + 1
           becomes INT64_MIN, so s < sy holds there. */
        uint64_t sum = (uint64_t)x + (uint64_t)sy, usum = a + uy;
        int64_t s = (int64_t)sum;
        const int holds[12] = {s == sy,
                               s >= sy,
                               s > sy,
                               s <= sy,
                               s<sy, s != sy, usum == uy, usum >= uy, usum> uy,
                               usum <= uy,
                               usum < uy,
                               usum != uy};
        for (int k = 0; k < 12; ++k) {
          check("shared relation", a, (uint64_t)k, (uint64_t)shared_r[k], (uint64_t)holds[k]);
          /* For x = 1 and sy = 2 the sum is 3, so slot 2 (>) must hold 3 and slot 0 (==) must keep
             the fill. */
          check("shared value", a, (uint64_t)k, shared_w[k],
                holds[k] ? (k < 6 ? sum : usum) : 0x5a5a5a5a5a5a5a5aull);
        }
      }
      if (j == 0) {
        by_constants();
        for (int k = 0; k < 71; ++k) {
          check("<< constant", a, (uint64_t)k, (uint64_t)shl_k[k], shl(a, k));
          check(">> constant", a, (uint64_t)k, (uint64_t)sar_k[k], (uint64_t)sar(x, k));
          check("u>> constant", a, (uint64_t)k, shr_k[k], shr(a, k));
        }
        for (int k = 0; k < 71; ++k) {
          /* by_count() reads its count from n, so n has to be set before each call. */
          n = k;
          by_count();
          check("<< count", a, (uint64_t)k, (uint64_t)vl, shl(a, k));
          check(">> count", a, (uint64_t)k, (uint64_t)vr, (uint64_t)sar(x, k));
          check("u>> count", a, (uint64_t)k, vu, shr(a, k));
          /* Only the low half of the shifted value is kept: 0x123456789abcdef0 with a count of 32
             gives 0x12345678. */
          check("u>> count, low word", a, (uint64_t)k, vlow, (uint32_t)shr(a, k));
        }
      }
    }
  constants();
  /* fold_r is matched by index with the operands and operation numbers, so all four arrays must
     keep the same order. */
  for (int i = 0; i < N_FOLD; ++i)
    check("constants", fold_a[i], fold_b[i], fold_r[i], folded(fold_op[i], fold_a[i], fold_b[i]));
  printf("64-bit division, shifts and conversions %s\n", bad ? "differ" : "agree");
  return bad;
}
