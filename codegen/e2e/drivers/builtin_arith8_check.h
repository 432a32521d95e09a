/* 64-bit minimum, maximum, division and remainder built-ins against C. */
#include <stdint.h>
#include <stdio.h>

/* Runs arith8() on every pair of 16 edge values, with the operands and results in globals. The
   signed and unsigned operands are set from the same bit patterns, so the two kinds of comparison
   must differ where the top bit is set. expect reports each difference and sets bad, the exit
   status. */
int64_t sa, sb;
uint64_t ua, ub;
int32_t sx;
uint32_t ux;
int64_t r_smin, r_smax, r_umin, r_umax, r_div, r_mod;
int32_t f_swap, f_smin, f_umin, f_max, f_umax_swap;
void arith8(void);

/* What the run time's _DIV8 and _MOD8 give: a = q * b + r, 0 <= r < |b|. */
static int64_t euclid_quotient(int64_t a, int64_t b) {
  /* C division truncates, so a negative remainder moves the quotient one step: -7 / 2 gives -3
     remainder -1, corrected to -4 remainder 1; -7 / -2 gives 3, corrected to 4. */
  int64_t q = a / b;
  if ((int64_t)((uint64_t)a - (uint64_t)q * (uint64_t)b) < 0)
    q += b > 0 ? -1 : 1;
  return q;
}
static int64_t euclid_remainder(int64_t a, int64_t b) {
  /* The product can pass the signed range, hence the unsigned arithmetic: INT64_MIN by 3 has a
     quotient whose product is INT64_MIN - 1, and the wrapped difference is still 1. */
  return (int64_t)((uint64_t)a - (uint64_t)euclid_quotient(a, b) * (uint64_t)b);
}

static int bad;

static void expect(const char *what, uint64_t got, uint64_t want) {
  if (got == want)
    return;
  printf("MISMATCH %s: %#llx, wanted %#llx (a %#llx b %#llx)\n", what, (unsigned long long)got,
         (unsigned long long)want, (unsigned long long)ua, (unsigned long long)ub);
  bad = 1;
}

int main(void) {
  static const uint64_t v[] = {0,
                               1,
                               2,
                               7,
                               0xFFFFFFFFull,
                               0x100000000ull,
                               0x1FFFFFFFFull,
                               0x7FFFFFFFFFFFFFFFull,
                               0x8000000000000000ull,
                               0x8000000000000001ull,
                               0xFFFFFFFF00000000ull,
                               0xFFFFFFFF00000001ull,
                               0xFFFFFFFFFFFFFFFEull,
                               0xFFFFFFFFFFFFFFFFull,
                               0x00000000FFFFFFFEull,
                               0x123456789ABCDEF0ull};
  int nv = (int)(sizeof v / sizeof v[0]);
  for (int i = 0; i < nv; ++i)
    for (int j = 0; j < nv; ++j) {
      ua = v[i];
      ub = v[j];
      sa = (int64_t)v[i];
      sb = (int64_t)v[j];
      /* C leaves these two divisions undefined. Only sb is replaced, so the unsigned checks keep
         the original value, and a mismatch message prints ub, not the 3. */
      if (sb == 0 || (sa == INT64_MIN && sb == -1))
        sb = 3;
      sx = (int32_t)v[i];
      ux = (uint32_t)v[j];
      arith8();
      expect("min8 signed", r_smin, sa < sb ? sa : sb);
      expect("max8 signed", r_smax, sa > sb ? sa : sb);
      expect("min8 unsigned", r_umin, ua < ub ? ua : ub);
      expect("max8 unsigned", r_umax, ua > ub ? ua : ub);
      expect("div8", r_div, euclid_quotient(sa, sb));
      expect("mod8", r_mod, euclid_remainder(sa, sb));
      /* Both sides of the 4-byte checks go through uint32_t, so neither is sign-extended when
         widened to 64 bits. */
      expect("min4(5, x)", (uint32_t)f_swap, (uint32_t)(5 < sx ? 5 : sx));
      expect("min4(-1, 5) signed", (uint32_t)f_smin, (uint32_t)-1);
      expect("min4(-1, 5) unsigned", (uint32_t)f_umin, 5);
      expect("max4(4, 4)", (uint32_t)f_max, 4);
      expect("max4(7, x) unsigned", (uint32_t)f_umax_swap, 7u > ux ? 7u : ux);
    }
  printf("%s\n", bad ? "wrong" : "right");
  return bad;
}
