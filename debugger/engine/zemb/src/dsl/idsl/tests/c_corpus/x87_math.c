/* x87 code: long double arithmetic, comparisons through FCOMI and selects through FCMOV,
   float/integer conversions and the control-word dance around them. */

long double scale_sum(const long double *v, int n, long double k) {
  long double s = 0.0L;
  for (int i = 0; i < n; ++i)
    s += v[i] * k;
  return s;
}

/* The upper bound is applied last, so it wins if lo exceeds hi: x = 5, lo = 8, hi = 6 returns 6. A
   NaN x fails both comparisons and comes back unchanged. */
long double clamp_ld(long double x, long double lo, long double hi) {
  long double r = x < lo ? lo : x;
  return r > hi ? hi : r;
}

/* A NaN on either side makes both comparisons false and gives 0, the same as equality. */
int compare_ld(long double a, long double b) { return (a > b) - (a < b); }

/* C conversions to integer truncate toward zero, so -2.7 gives -2, whereas the x87 default rounds
   to nearest. */
long long ld_to_ll(long double x) { return (long long)x; }
int ld_to_int(long double x) { return (int)x; }
unsigned ld_to_unsigned(long double x) { return (unsigned)x; }
short ld_to_short(long double x) { return (short)x; }
long double ll_to_ld(long long x) { return (long double)x; }
/* FILD reads a signed integer, so values with the top bit set need a correction that ll_to_ld
   doesn't. */
long double ull_to_ld(unsigned long long x) { return (long double)x; }
double float_to_double(float f) { return f; }
float double_to_float(double d) { return (float)d; }
int float_to_int(float f) { return (int)f; }

/* Horner's scheme over degree + 1 coefficients, lowest first. For c = {1, 2, 3} and x = 2, r goes
   3, 8, 17. */
long double polynomial(long double x, const long double *c, int degree) {
  long double r = c[degree];
  for (int i = degree - 1; i >= 0; --i)
    r = r * x + c[i];
  return r;
}

/* With a = 6, b = 3, c = 2, d = 1 and e = 4 this is 2 - 2 + 4 + 6 = 10. */
long double mixed(long double a, double b, float c, int d, short e) {
  return a / b - c * d + e - (a == b ? 1.0L : -a);
}

long double ld_abs(long double x) { return __builtin_fabsl(x); }
long double ld_sqrt(long double x) { return __builtin_sqrtl(x); }
/* If either value is NaN the test is false and b is returned. */
long double ld_max(long double a, long double b) { return a >= b ? a : b; }
int ld_unordered(long double a, long double b) { return __builtin_isunordered(a, b); }
/* NaN is the one value that differs from itself. */
int ld_isnan(long double a) { return a != a; }

double dot(const double *a, const float *b, int n) {
  double s = 0;
  for (int i = 0; i < n; ++i)
    s += a[i] * b[i];
  return s;
}

long double constants(int which) {
  switch (which) {
  case 0:
    return 0.0L;
  case 1:
    return 1.0L;
  case 2:
    return 3.14159265358979323846264338327950288L;
  case 3:
    return 0.69314718055994530941723212145817657L;
  default:
    /* Negated as an int and then converted, so 5 returns -5. */
    return -which;
  }
}
