/* 64-bit byte reversal, zero counts and rotations against C. */
#include <stdint.h>
#include <stdio.h>

/* Calls bits8() for each of 13 values of x with each of 12 counts k and compares the result
   globals with C. The r_ results and the arrays rl and rr depend on x or k, while the c_ results
   are expected to be the same in each round. A difference sets bad, the exit status. */
uint64_t x;
int32_t k;
uint64_t r_rev, r_irev, r_urev, r_rotl_k, r_rotr_k, c_rev, c_rotl, c_rotr;
int32_t r_clz, r_ctz, c_clz1, c_clz0, c_ctz40;
uint64_t rl[71], rr[71];
void bits8(void);

static int bad;

static void expect(const char *what, uint64_t got, uint64_t want) {
  if (got == want)
    return;
  printf("MISMATCH %s: %#llx, wanted %#llx (x %#llx k %d)\n", what, (unsigned long long)got,
         (unsigned long long)want, (unsigned long long)x, k);
  bad = 1;
}

/* The mask also brings negative counts into range: -1 becomes 63, so a left rotation by -1 is a
   right one by 1. A count of 0 returns early because a shift by 64 is undefined. */
static uint64_t rot(uint64_t v, int n, int left) {
  n &= 63;
  if (n == 0)
    return v;
  return left ? v << n | v >> (64 - n) : v >> n | v << (64 - n);
}

int main(void) {
  static const uint64_t v[] = {0,
                               1,
                               0x80,
                               0xFFFFFFFFull,
                               0x100000000ull,
                               0x7FFFFFFFFFFFFFFFull,
                               0x8000000000000000ull,
                               0x8000000000000001ull,
                               0xFFFFFFFF00000000ull,
                               0xFFFFFFFFFFFFFFFFull,
                               0x0102030405060708ull,
                               0x123456789ABCDEF0ull,
                               0x0000010000000000ull};
  /* The counts lie on both sides of 32 and 64, where a rotation done on two 32-bit halves changes
     its form, and include negative ones. */
  static const int32_t counts[] = {0, 1, 31, 32, 33, 40, 63, 64, 65, 70, -1, -32};
  int nv = (int)(sizeof v / sizeof v[0]);
  int nc = (int)(sizeof counts / sizeof counts[0]);
  for (int i = 0; i < nv; ++i)
    for (int j = 0; j < nc; ++j) {
      x = v[i];
      k = counts[j];
      bits8();
      expect("reverse8", r_rev, __builtin_bswap64(x));
      expect("_I8REV", r_irev, __builtin_bswap64(x));
      expect("_U8REV", r_urev, __builtin_bswap64(x));
      /* The compiler's zero counts are undefined for 0, so 64 is written out here. */
      expect("cntlz8", (uint32_t)r_clz, x == 0 ? 64 : __builtin_clzll(x));
      expect("cnttz8", (uint32_t)r_ctz, x == 0 ? 64 : __builtin_ctzll(x));
      expect("llrotl by k", r_rotl_k, rot(x, k, 1));
      expect("llrotr by k", r_rotr_k, rot(x, k, 0));
      expect("reverse8 constant", c_rev, 0x0807060504030201ull);
      expect("llrotl constant", c_rotl, 0x18ull);
      expect("llrotr constant", c_rotr, 0x1800000000000000ull);
      /* The counts are int32_t; the cast keeps a wrong negative one from being sign-extended in
         the message. */
      expect("cntlz8(1)", (uint32_t)c_clz1, 63);
      expect("cntlz8(0)", (uint32_t)c_clz0, 64);
      expect("cnttz8(2^40)", (uint32_t)c_ctz40, 40);
      /* Element n holds the rotation by the constant n, so 64 to 70 must repeat the results of 0
         to 6. */
      for (int n = 0; n <= 70; ++n) {
        expect("llrotl by constant", rl[n], rot(x, n, 1));
        expect("llrotr by constant", rr[n], rot(x, n, 0));
      }
    }
  printf("%s\n", bad ? "wrong" : "right");
  return bad;
}
