/* Division, remainder and modulus of the generated code against C: every
   constant divisor over dividends INT_MIN, -c-1, -1, 0, 1, c and INT_MAX
   (INT_MIN / -1 left out), divisions by variables with modulus, and 2- and
   1-byte values. The including driver brings the divisor tables (twin.h). */
#include <limits.h>
#include <stdint.h>
#include <stdio.h>

/* Compares generated division code with C in three passes: constant divisors, divisors in
   variables, and 2- and 1-byte operands. Each pass writes the operands into globals, calls the
   generated procedures without arguments, and reads the results from other globals. For constants,
   element i of each array belongs to entry i of the divisor table, so one call covers the whole
   table. The table sizes and contents must be defined before this header is included. */
int32_t sx[N_SIGNED], sq[N_SIGNED], sr[N_SIGNED], spq[N_SIGNED], spr[N_SIGNED];
uint32_t ux[N_UNSIGNED], uq[N_UNSIGNED], ur[N_UNSIGNED], upq[N_UNSIGNED], upr[N_UNSIGNED];
int32_t nq[4 * N_NARROW], nr[4 * N_NARROW];
int32_t x, y, vq, vr, vm, pq, pr;
uint32_t a, b, wq, wr, wm, pq2, pr2;
int16_t s2x, s2y, s2q, s2r;
uint16_t u2x, u2y, u2q, u2r;
int8_t s1x, s1y, s1q, s1r;
uint8_t u1x, u1y, u1q, u1r;
void signed_constants(void);
void unsigned_constants(void);
void by_variables(void);
void narrow(void);

/* Set by a mismatch in any of the three passes, never cleared, and returned as the exit status. */
static int bad;

/* The 64-bit parameters hold signed and unsigned 32-bit values alike, so 4294967295 is compared
   and printed as itself and not as -1. */
static void expect(const char *what, int64_t l, int64_t r, int64_t got, int64_t want) {
  if (got == want)
    return;
  printf("MISMATCH %s %lld, %lld: %lld, C gives %lld\n", what, (long long)l, (long long)r,
         (long long)got, (long long)want);
  bad = 1;
}

/* Dividend kind k of the divisor c. */
static int32_t dividend(int k, int32_t c) {
  switch (k) {
  case 0:
    return INT32_MIN;
  case 1:
    /* Computes -c - 1 in unsigned arithmetic, because negating INT32_MIN would overflow an int. A
       divisor of 7 gives -8, the first negative dividend past the divisor's size, with quotient -1
       and remainder -1. */
    return (int32_t)(0u - (uint32_t)c - 1u);
  case 2:
    return -1;
  case 3:
    return 0;
  case 4:
    return 1;
  case 5:
    return c;
  default:
    return INT32_MAX;
  }
}

static void constants(void) {
  for (int k = 0; k < 7; ++k) {
    for (int i = 0; i < N_SIGNED; ++i) {
      int32_t c = signed_divisors[i], v = dividend(k, c);
      /* INT32_MIN / -1 does not fit in 32 bits and would fault, so this one pair gets dividend 0
         instead. The checks below read sx[i] back and so see the replacement. */
      sx[i] = v == INT32_MIN && c == -1 ? 0 : v;
    }
    /* The same kinds are reused as bit patterns: -1 turns into 4294967295, and for divisor 7 kind
       1 turns into 4294967288. */
    for (int i = 0; i < N_UNSIGNED; ++i)
      ux[i] = (uint32_t)dividend(k, (int32_t)unsigned_divisors[i]);
    signed_constants();
    unsigned_constants();
    for (int i = 0; i < N_SIGNED; ++i) {
      int32_t c = signed_divisors[i], v = sx[i];
      expect("signed /", v, c, sq[i], v / c);
      expect("signed %", v, c, sr[i], v % c);
      expect("signed pair /", v, c, spq[i], v / c);
      expect("signed pair %", v, c, spr[i], v % c);
    }
    for (int i = 0; i < N_UNSIGNED; ++i) {
      uint32_t c = unsigned_divisors[i], v = ux[i];
      expect("unsigned /", v, c, uq[i], v / c);
      expect("unsigned %", v, c, ur[i], v % c);
      expect("unsigned pair /", v, c, upq[i], v / c);
      expect("unsigned pair %", v, c, upr[i], v % c);
    }
    printf("dividend kind %d over %d signed and %d unsigned constants\n", k, N_SIGNED,
           N_UNSIGNED);
  }
}

/* C's remainder takes the sign of the dividend; a negative one is moved up by the divisor's
   magnitude. Both -7 mod 3 and -7 mod -3 start from -1 and give 2. */
static int32_t modulus(int32_t v, int32_t d) {
  int32_t r = v % d;
  return r < 0 ? r + (d < 0 ? -d : d) : r;
}

static void variables(void) {
  static const int32_t v[] = {INT32_MIN, -1000, -7, -3, -1, 0, 1, 3, 7, 12345, INT32_MAX};
  int n = (int)(sizeof v / sizeof v[0]);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      /* The unsigned divisions use the same pairs, so a pair skipped for the signed fault is
         skipped for them too. */
      if (v[j] == 0 || (v[i] == INT32_MIN && v[j] == -1))
        continue;
      x = v[i];
      y = v[j];
      /* The signed values are reinterpreted, which supplies large unsigned operands: -7 becomes
         4294967289. */
      a = (uint32_t)v[i];
      b = (uint32_t)v[j];
      by_variables();
      expect("x / y", x, y, vq, x / y);
      expect("x % y", x, y, vr, x % y);
      expect("x mod y", x, y, vm, modulus(x, y));
      expect("pair x / y", x, y, pq, x / y);
      expect("pair x % y", x, y, pr, x % y);
      expect("a / b", a, b, wq, a / b);
      expect("a % b", a, b, wr, a % b);
      /* An unsigned remainder cannot be negative, so modulus and remainder expect the same value. */
      expect("a mod b", a, b, wm, a % b);
      expect("pair a / b", a, b, pq2, a / b);
      expect("pair a % b", a, b, pr2, a % b);
      printf("%d %d: %d %d %d\n", x, y, vq, vr, vm);
    }
}

static void narrow_values(void) {
  static const int32_t v[] = {-32768, -129, -128, -100, -7, -1, 0, 1, 5, 127, 128, 255, 32767};
  int n = (int)(sizeof v / sizeof v[0]);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      /* Each list value is cut down to all four types, so one entry serves as several operands:
         255 is -1 as a signed char, and -129 is 127. */
      s2x = (int16_t)v[i];
      s2y = (int16_t)v[j];
      u2x = (uint16_t)v[i];
      u2y = (uint16_t)v[j];
      s1x = (int8_t)v[i];
      s1y = (int8_t)v[j];
      u1x = (uint8_t)v[i];
      u1y = (uint8_t)v[j];
      /* A zero low byte rules out the pair for all widths, since one call divides in each of them.
         This drops -32768 as a divisor as well as 0. */
      if (s1y == 0 || s2y == 0)
        continue;
      narrow();
      /* C divides in int, so the quotient may outgrow the narrow type: -32768 / -1 is 32768 there
         and -32768 after the cast, the value expected of the generated code. */
      expect("short /", s2x, s2y, s2q, (int16_t)(s2x / s2y));
      expect("short %", s2x, s2y, s2r, (int16_t)(s2x % s2y));
      expect("ushort /", u2x, u2y, u2q, (uint16_t)(u2x / u2y));
      expect("ushort %", u2x, u2y, u2r, (uint16_t)(u2x % u2y));
      expect("char /", s1x, s1y, s1q, (int8_t)(s1x / s1y));
      expect("char %", s1x, s1y, s1r, (int8_t)(s1x % s1y));
      expect("uchar /", u1x, u1y, u1q, (uint8_t)(u1x / u1y));
      expect("uchar %", u1x, u1y, u1r, (uint8_t)(u1x % u1y));
      /* nq and nr hold four blocks of N_NARROW results, in the order short, unsigned short, char,
         unsigned char. Each table entry must stay non-zero when cut to 8 bits, because the
         expected values are divided by it at that width too. */
      for (int k = 0; k < N_NARROW; ++k) {
        int32_t c = narrow_divisors[k];
        int16_t cs2 = (int16_t)c;
        uint16_t cu2 = (uint16_t)c;
        int8_t cs1 = (int8_t)c;
        uint8_t cu1 = (uint8_t)c;
        expect("short / c", s2x, cs2, nq[k], (int16_t)(s2x / cs2));
        expect("short % c", s2x, cs2, nr[k], (int16_t)(s2x % cs2));
        expect("ushort / c", u2x, cu2, nq[N_NARROW + k], (uint16_t)(u2x / cu2));
        expect("ushort % c", u2x, cu2, nr[N_NARROW + k], (uint16_t)(u2x % cu2));
        expect("char / c", s1x, cs1, nq[2 * N_NARROW + k], (int8_t)(s1x / cs1));
        expect("char % c", s1x, cs1, nr[2 * N_NARROW + k], (int8_t)(s1x % cs1));
        expect("uchar / c", u1x, cu1, nq[3 * N_NARROW + k], (uint8_t)(u1x / cu1));
        expect("uchar % c", u1x, cu1, nr[3 * N_NARROW + k], (uint8_t)(u1x % cu1));
      }
    }
  printf("narrow values: %s\n", bad ? "wrong" : "right");
}

int main(void) {
  constants();
  variables();
  narrow_values();
  return bad;
}
