/* The further x87 built-ins against the C long double functions rounded to
   double, within 2 units in the last place, over seeded arguments in each
   instruction's domain (|z| < 1 for f2xm1, x > 0 for log2, |z| < 0.29 for
   log2(z + 1), |x| <= 100 for the sine and cosine); the status word shows
   the zero-divide flag of 1 / 0 until __clear87 clears it; __control87
   returns the old control word and sets the masked bits. */
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

double x, y, z, r_f2xm1, r_yl2x, r_yl2xp1, r_sin, r_cos, p_cos, p_sin;
unsigned s_before, s_cleared, s_after, c_old, c_mid, c_new, c_mask;
double *cptr = &p_cos, *sptr = &p_sin;
void more(void);
void cw(void);

/* The run-time routines the calls at level 1 reach, with the meaning of the
   expansions: the status word (then cleared), and the old control word. */
unsigned _status87(void) {
  unsigned short w;
  __asm__ volatile("fnstsw %0" : "=m"(w));
  return w;
}

unsigned _clear87(void) {
  unsigned short w;
  __asm__ volatile("fnstsw %0\n\tfnclex" : "=m"(w));
  return w;
}

unsigned _control87(unsigned bits, unsigned mask) {
  unsigned short old, w;
  __asm__ volatile("fnstcw %0" : "=m"(old));
  w = (unsigned short)((old & ~mask) | (bits & mask));
  __asm__ volatile("fldcw %0" : : "m"(w));
  return old;
}

static int bad;

static int64_t ordered(double d) {
  int64_t i;
  memcpy(&i, &d, sizeof i);
  return i < 0 ? INT64_MIN - i : i;
}

static void near(const char *what, double got, long double want) {
  double w = (double)want;
  int64_t d = ordered(got) - ordered(w);
  if (d < 0)
    d = -d;
  if (d <= 2)
    return;
  printf("MISMATCH %s(x %a, y %a, z %a): %a, wanted %a\n", what, x, y, z, got, w);
  bad = 1;
}

static uint32_t seed = 4321;
static double uniform(double lo, double hi) {
  seed = seed * 1103515245u + 12345u;
  return lo + (hi - lo) * ((seed >> 8) / 16777216.0);
}

static unsigned control_word(void) {
  unsigned short w;
  __asm__ volatile("fnstcw %0" : "=m"(w));
  return w;
}

int main(void) {
  for (int i = 0; i < 400; ++i) {
    x = uniform(1e-6, 100);
    y = uniform(-100, 100);
    z = uniform(-0.29, 0.29);
    if (i % 2)
      x = -x * 0.99; /* the sine and cosine of negative arguments; log2 is skipped */
    long double lx = x, ly = y, lz = z;
    more();
    near("f2xm1", r_f2xm1, exp2l(lz) - 1);
    if (x > 0)
      near("fyl2x", r_yl2x, ly * log2l(lx));
    near("fyl2xp1", r_yl2xp1, ly * log2l(1 + lz));
    near("fsincos sine", r_sin, sinl(lx));
    near("fsincos cosine", p_cos, cosl(lx));
    near("fcossin cosine", r_cos, cosl(lx));
    near("fcossin sine", p_sin, sinl(lx));
    if (!(s_before & 0x04) || (s_cleared & 0xff) != (s_before & 0xff) || (s_after & 0xff) != 0) {
      printf("MISMATCH status words %#x %#x %#x\n", s_before, s_cleared, s_after);
      bad = 1;
    }
  }
  unsigned before = control_word();
  c_mask = 0x0c00; /* rounding control */
  c_new = 0x0400;  /* round down */
  cw();
  unsigned after = control_word();
  if (c_old != before || (c_mid & 0x300) != 0x200 || (c_new & 0xc00) != 0x400 ||
      after != before) {
    printf("MISMATCH control words: before %#x, old %#x, mid %#x, new %#x, after %#x\n", before,
           c_old, c_mid, c_new, after);
    bad = 1;
  }
  printf("%s\n", bad ? "wrong" : "right");
  return bad;
}
