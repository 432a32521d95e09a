/* Floating point against C, bit for bit: the four operations, negation and
   absolute value over a table with signed zeros, infinities, a NaN and
   denormals; the relations as values and branches (an unordered compare
   satisfies only !=); conversions. */
#include <float.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

/* main walks all ordered pairs of the table, loads a, b, fa, fb, i and u, and calls ops(), whose
   results it reads from the other globals. fret() is called afterwards on the same inputs and
   returns its result directly. Every comparison goes through SAME, which prints the current a and
   b on a difference and sets bad, the exit status. */
double a, b, r_add, r_sub, r_mul, r_div, r_neg, r_abs, d_i, d_u, d_f, r_call, r_fcall;
float fa, fb, f_add, f_sub, f_mul, f_div, f_neg, f_i, f_d;
int i, i_d, i_f, s_d;
unsigned u, u_d;
short s16;
/* Doubles use slots 0 to 17 and floats 18 to 35, with three forms for each relation: a > b (k = 2)
   is in slots 6 to 8. */
int rel[36];
void ops(void);
double fret(void);

/* The largest i main passes is 123456, so the product cannot overflow. */
int cint(int v) { return v * 3 + 1; }
double cdbl(double x, float y) { return x * 2 + y; }

static int bad;

static void same(const char *what, const void *got, const void *want, size_t n, double x,
                 double y) {
  /* Equality is of representation: 0.0 differs from -0.0, and a NaN must match in sign and payload
     as well. */
  if (memcmp(got, want, n) == 0)
    return;
  printf("MISMATCH %s of %a, %a\n", what, x, y);
  bad = 1;
}

/* got must be an lvalue because its address is taken. want is converted to the type of got first,
   so both sides have the same size and format. */
#define SAME(what, got, want)                                                                      \
  do {                                                                                             \
    __typeof__(got) w_ = (want);                                                                   \
    same(what, &(got), &w_, sizeof w_, a, b);                                                      \
  } while (0)

static int relation(int k, double x, double y) {
  switch (k) {
  case 0:
    return x == y;
  case 1:
    return x >= y;
  case 2:
    return x > y;
  case 3:
    return x <= y;
  case 4:
    return x < y;
  default:
    return x != y;
  }
}

int main(void) {
  static const double v[] = {
      0.0,       -0.0,   1.0,          -1.0,          0.5,          3.0,        -7.25,
      1e300,     -1e300, 1e-310,       -4e-320,       DBL_MIN,      DBL_MAX,    INFINITY,
      -INFINITY, NAN,    2147483647.0, -2147483648.0, 4294967295.0, 123456.789, 1e-30};
  int n = (int)(sizeof v / sizeof v[0]);
  for (int p = 0; p < n; ++p)
    for (int q = 0; q < n; ++q) {
      a = v[p];
      b = v[q];
      fa = (float)a;
      fb = (float)b;
      int small = fabs(a) < 2e9 && a == a;
      /* Infinities, NaNs and large values have no usable (int) conversion, so the indices supply
         an integer instead: p = 7 and q = 2 give 6998. */
      i = small ? (int)a : p * 1000 - q;
      /* The product wraps modulo 2^32 and often sets the top bit: i = 1 gives 2654435761, which is
         above the signed range. */
      u = (unsigned)i * 2654435761u;
      ops();
      SAME("a + b", r_add, a + b);
      SAME("a - b", r_sub, a - b);
      SAME("a * b", r_mul, a * b);
      SAME("a / b", r_div, a / b);
      SAME("fa + fb", f_add, (float)(fa + fb));
      SAME("fa - fb", f_sub, (float)(fa - fb));
      SAME("fa * fb", f_mul, (float)(fa * fb));
      SAME("fa / fb", f_div, (float)(fa / fb));
      SAME("-a", r_neg, -a);
      SAME("-fa", f_neg, -fa);
      SAME("|a|", r_abs, fabs(a));
      SAME("(double)i", d_i, (double)i);
      SAME("(double)u", d_u, (double)u);
      SAME("(double)fa", d_f, (double)fa);
      SAME("(float)i", f_i, (float)i);
      SAME("(float)a", f_d, (float)a);
      /* The sum waits across the call at extended precision. */
      SAME("(a * b + a) + cint(i)", r_call, (double)((long double)a * b + a + cint(i)));
      /* The product and sum at extended precision, as the registers hold them. */
      SAME("a * cdbl(b, fa) + a", r_fcall, (double)((long double)a * cdbl(b, fa) + a));
      double ret = fret();
      SAME("fret()", ret, (double)((long double)a * b + fa));
      /* These guards skip conversions whose result would not fit, which C leaves undefined. A NaN
         fails each of them, since its comparisons are false. */
      if (fabs(a) < 2147483647.0)
        SAME("(int)a", i_d, (int)a);
      /* Values between -1 and 0 are allowed because they truncate to 0, as -4e-320 does. */
      if (a > -1.0 && a < 4294967295.0)
        SAME("(unsigned)a", u_d, (unsigned)a);
      /* 2147483520 is the largest float below 2^31; 2147483647.0 rounds up to 2^31 as a float and
         is left out. */
      if (fabsf(fa) < 2147483520.0f)
        SAME("(int)fa", i_f, (int)fa);
      if (fabs(a) < 32767.0)
        SAME("(short)a", s16, (short)a);
      for (int k = 0; k < 6; ++k)
        for (int form = 0; form < 3; ++form) {
          SAME("relation of doubles", rel[3 * k + form], relation(k, a, b));
          SAME("relation of floats", rel[18 + 3 * k + form], relation(k, fa, fb));
        }
      printf("%a %a: %a %a %a %a %d\n", a, b, r_add, r_sub, r_mul, r_div, rel[0]);
    }
  printf("%s\n", bad ? "wrong" : "right");
  return bad;
}
