/* 64-bit and, or, xor, add, subtract, multiply, negation, complement and the six
   relations (as values and as branches), signed and unsigned, against C. */
#include <stdint.h>
#include <stdio.h>


/* For each of the 169 ordered pairs, main stores the same bits in the signed globals sa, sb and
   the unsigned ua, ub, then calls wide() once. The results come back in w0 to w15 and r0 to r23.
   check() compares them as unsigned 64-bit values, so signed results are cast on the way in, which
   keeps their bits. */
int64_t sa, sb, w0, w1, w2, w3, w4, w5, w6, w14;
uint64_t ua, ub, w7, w8, w9, w10, w11, w12, w13, w15;
int has_mul;
int r0, r1, r2, r3, r4, r5, r6, r7, r8, r9, r10, r11;
int r12, r13, r14, r15, r16, r17, r18, r19, r20, r21, r22, r23;
void wide(void);

static int bad;

static void check(const char *what, uint64_t a, uint64_t b, uint64_t got, uint64_t want) {
  if (got != want) {
    printf("MISMATCH %s %#llx %#llx: %#llx, C %#llx\n", what, (unsigned long long)a,
           (unsigned long long)b, (unsigned long long)got, (unsigned long long)want);
    bad = 1;
  }
}

int main(void) {
  /* Many entries sit at the edge of the 32-bit halves: 0xffffffff + 1 must carry into the high
     word, and 0x100000000 - 1 must borrow from it. */
  static const uint64_t v[] = {0,
                               1,
                               2,
                               0xffffffffu,
                               0x100000000ull,
                               0x7fffffffffffffffull,
                               0x8000000000000000ull,
                               0xffffffffffffffffull,
                               0xfffffffe00000001ull,
                               0x123456789abcdef0ull,
                               0x00000001ffffffffull,
                               0x80000000ull,
                               0xffffffff80000000ull};
  const int n = (int)(sizeof v / sizeof v[0]);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      sa = (int64_t)v[i];
      sb = (int64_t)v[j];
      ua = v[i];
      ub = v[j];
      wide();
      /* The expected results use unsigned arithmetic, which wraps where signed overflow would be
         undefined: 0x7fffffffffffffff + 1 gives 0x8000000000000000. */
      uint64_t a = v[i], b = v[j];
      int64_t x = (int64_t)a, y = (int64_t)b;
      check("and", a, b, (uint64_t)w0, a & b);
      check("or", a, b, (uint64_t)w1, a | b);
      check("xor", a, b, (uint64_t)w2, a ^ b);
      check("add", a, b, (uint64_t)w3, a + b);
      check("sub", a, b, (uint64_t)w4, a - b);
      check("neg", a, b, (uint64_t)w5, 0 - a);
      check("com", a, b, (uint64_t)w6, ~a);
      check("uand", a, b, w7, a & b);
      check("uor", a, b, w8, a | b);
      check("uxor", a, b, w9, a ^ b);
      check("uadd", a, b, w10, a + b);
      check("usub", a, b, w11, a - b);
      check("uneg", a, b, w12, 0 - a);
      check("ucom", a, b, w13, ~a);
      /* w14 and w15 are compared only when has_mul is nonzero; main itself does not set it. */
      if (has_mul) {
        check("mul", a, b, (uint64_t)w14, a * b);
        check("umul", a, b, w15, a * b);
      }
      /* Both lists use the order ==, >=, >, <=, <, != that the r globals follow. For a =
         0xffffffffffffffff and b = 1, x < y holds because x is -1, while a < b does not. */
      const int sv[6] = {x == y, x >= y, x > y, x <= y, x < y, x != y};
      const int uv[6] = {a == b, a >= b, a > b, a <= b, a < b, a != b};
      /* Four groups of six: signed values, unsigned values, signed branches, unsigned branches. */
      const int got[24] = {r0,  r1,  r2,  r3,  r4,  r5,  r6,  r7,  r8,  r9,  r10, r11,
                           r12, r13, r14, r15, r16, r17, r18, r19, r20, r21, r22, r23};
      for (int k = 0; k < 6; ++k) {
        /* Any nonzero value counts as true for the first two groups, while the branch results must
           be exactly 0 or 1. */
        check("relation", a, b, (uint64_t)(got[k] != 0), (uint64_t)sv[k]);
        check("urelation", a, b, (uint64_t)(got[6 + k] != 0), (uint64_t)uv[k]);
        check("branch", a, b, (uint64_t)got[12 + k], (uint64_t)sv[k]);
        check("ubranch", a, b, (uint64_t)got[18 + k], (uint64_t)uv[k]);
      }
    }
  printf("64-bit operations %s\n", bad ? "differ" : "agree");
  return bad;
}
