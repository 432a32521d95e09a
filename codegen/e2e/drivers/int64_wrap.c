/* 64-bit shifts whose counts are taken mod 64, by constants and by a
   variable count, against C. */
#include <stdint.h>
#include <stdio.h>

/* For each of eight bit patterns, by_constants() is expected to fill the three tables with one
   result per count from 0 to 70, and by_count() to shift by the count in n. The C side reduces the
   count first, since a shift by 64 or more is undefined there. A difference prints a line and
   makes the exit status 1. */
int64_t sa, vl, vr, shl_k[71], sar_k[71];
uint64_t ua, vu, shr_k[71];
int32_t n;
uint32_t vlow;
void by_constants(void);
void by_count(void);

static int bad;

static void check(const char *what, uint64_t a, int k, uint64_t got, uint64_t want) {
  if (got != want) {
    printf("MISMATCH %s %#llx by %d: %#llx, C %#llx\n", what, (unsigned long long)a, k,
           (unsigned long long)got, (unsigned long long)want);
    bad = 1;
  }
}

int main(void) {
  static const uint64_t v[] = {0,
                               1,
                               0x80000000ull,
                               0xffffffffull,
                               0x123456789abcdef0ull,
                               0x8000000000000000ull,
                               0xffffffffffffffffull,
                               0x7fffffff00000001ull};
  for (unsigned i = 0; i < sizeof v / sizeof v[0]; ++i) {
    uint64_t a = v[i];
    int64_t x = (int64_t)a;
    sa = x;
    ua = a;
    by_constants();
    for (int k = 0; k < 71; ++k) {
      /* Count 64 becomes 0 and 70 becomes 6, so the last seven entries must repeat the first
         seven. */
      int c = k & 63;
      check("<< constant", a, k, (uint64_t)shl_k[k], a << c);
      /* Signed x brings in copies of the sign bit: 0x8000000000000000 by 63 wants all ones here,
         but 1 from the unsigned shift below. */
      check(">> constant", a, k, (uint64_t)sar_k[k], (uint64_t)(x >> c));
      check("u>> constant", a, k, shr_k[k], a >> c);
      n = k;
      by_count();
      check("<< count", a, k, (uint64_t)vl, a << c);
      check(">> count", a, k, (uint64_t)vr, (uint64_t)(x >> c));
      check("u>> count", a, k, vu, a >> c);
      check("u>> count, low word", a, k, vlow, (uint32_t)(a >> c));
    }
  }
  printf("wrapping 64-bit shifts %s\n", bad ? "differ" : "agree");
  return bad;
}
