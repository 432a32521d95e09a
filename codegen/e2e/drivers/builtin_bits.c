/* Bit built-ins against their definitions. */
#include <stdint.h>
#include <stdio.h>

/* Sets the operands from every pair of 14 edge values, calls bits() and compares its result
   globals with C. Rotations are checked twice, by the variable count k and by the constant counts
   0 to 70, whose results fill the four arrays. A difference sets bad, the exit status. */
uint32_t x, y;
int32_t sx, sy, k;
uint16_t h;
uint8_t c8;
int32_t r_clz, r_ctz, r_rev4, r_i2, r_u2, r_div, r_mod, r_smin, r_smax, r_umin, r_umax;
int32_t r_rotl_k, r_rotr_k, r_crotl_k, r_srotr_k;
int32_t rl[71], rr[71], rc[71], rs[71];
void bits(void);

static int bad;

static void expect(const char *what, int64_t got, int64_t want) {
  if (got == want)
    return;
  printf("MISMATCH %s: %lld, wanted %lld (x %#x y %#x sx %d sy %d k %d)\n", what, (long long)got,
         (long long)want, x, y, sx, sy, k);
  bad = 1;
}

/* Rotates the low bits of v, a right rotation being a left one by bits - n. In 8 bits, 0x81 left
   by 1 is 0x102 | 0x01, masked to 0x03. */
static uint32_t rot(uint32_t v, int n, int bits, int left) {
  uint32_t mask = bits == 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
  v &= mask;
  n %= bits;
  if (!left)
    n = (bits - n) % bits;
  /* A count of 0 is kept apart because v >> 32 is undefined for a 32-bit value. */
  return n == 0 ? v : ((v << n) | (v >> (bits - n))) & mask;
}

int main(void) {
  static const uint32_t v[] = {0,          1,          2,          3,          7,
                               0x80,       0x8000,     0x12345678, 0x80000000, 0xFFFFFFFF,
                               0x7FFFFFFF, 0xFFFFFFF9, 0x00F000F0, 0xFFFFFFFE};
  int nv = (int)(sizeof v / sizeof v[0]);
  for (int i = 0; i < nv; ++i)
    for (int j = 0; j < nv; ++j) {
      x = v[i];
      y = v[j];
      sx = (int32_t)v[i];
      sy = (int32_t)v[j];
      /* Counts run from 0 to 70, past each operand width, so they must be taken modulo 8, 16 or
         32. */
      k = (int)(v[j] % 71);
      h = (uint16_t)(v[i] * 2654435761u >> 7);
      c8 = (uint8_t)(v[i] ^ v[j]);
      /* C leaves division by zero and INT32_MIN / -1 undefined; y keeps the value for the unsigned
         checks. */
      if (sy == 0 || (sx == INT32_MIN && sy == -1))
        sy = 3;
      bits();
      /* The compiler's own zero counts are undefined for 0, so the expected 32 is written out. */
      expect("cntlz4", r_clz, x == 0 ? 32 : __builtin_clz(x));
      expect("cnttz4", r_ctz, x == 0 ? 32 : __builtin_ctz(x));
      expect("reverse4", (uint32_t)r_rev4, __builtin_bswap32(x));
      /* The signed form must come back sign-extended and the unsigned one zero-extended. */
      expect("_I2REV", r_i2, (int16_t)__builtin_bswap16(h));
      expect("_U2REV", r_u2, __builtin_bswap16(h));
      int32_t q = sx / sy, m = sx % sy;
      /* The remainder is brought to zero or above: -7 by 3 is -2 remainder -1 in C and is expected
         as -3 remainder 2. */
      if (m < 0) {
        m += sy < 0 ? -sy : sy;
        q += sy < 0 ? 1 : -1;
      }
      expect("div4", r_div, q);
      expect("mod4", r_mod, m);
      expect("min4 signed", r_smin, sx < sy ? sx : sy);
      expect("max4 signed", r_smax, sx > sy ? sx : sy);
      expect("min4 unsigned", (uint32_t)r_umin, x < y ? x : y);
      expect("max4 unsigned", (uint32_t)r_umax, x > y ? x : y);
      expect("lrotl by k", (uint32_t)r_rotl_k, rot(x, k, 32, 1));
      expect("lrotr by k", (uint32_t)r_rotr_k, rot(x, k, 32, 0));
      expect("crotl by k", r_crotl_k, rot(c8, k, 8, 1));
      expect("srotr by k", r_srotr_k, rot(h, k, 16, 0));
      for (int n = 0; n <= 70; ++n) {
        expect("lrotl by constant", (uint32_t)rl[n], rot(x, n, 32, 1));
        expect("lrotr by constant", (uint32_t)rr[n], rot(x, n, 32, 0));
        expect("crotl by constant", rc[n], rot(c8, n, 8, 1));
        expect("srotr by constant", rs[n], rot(h, n, 16, 0));
      }
    }
  printf("%s\n", bad ? "wrong" : "right");
  return bad;
}
