/* The floating relations of fc() against C over a table with signed zeros,
   infinities and a NaN: as values and as branches taken when they hold and
   when they do not (an unordered compare satisfies only !=); rounding to the
   nearest integer and powers. */
#include <float.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

/* For each ordered pair from the table, main loads the inputs a, b, fa, fb and n, calls fc() once,
   and then reads the result globals r_a, r_fa, r_sum, p_ab, p_an, p_ff and rel. The inputs must be
   set before the call, and the results must be read before the next pair overwrites them. A
   difference prints a MISMATCH line and sets bad, which selects the final word. */
double a, b, p_ab, p_an;
float fa, fb, p_ff;
int n, r_a, r_fa, r_sum;
/* Slot 18 * t + 3 * k + form: t is 0 for doubles and 1 for floats, k numbers the relation as in
   relation(), and form runs from 0 to 2. Float x < y in form 1 is slot 18 + 12 + 1 = 31. */
int rel[36];
void fc(void);

static int bad;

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

/* Comparing bytes tells 0.0 from -0.0 and lets a NaN match an identical NaN, neither of which ==
   would do. */
static void same_bits(const char *what, const void *got, const void *want, size_t size) {
  if (memcmp(got, want, size) == 0)
    return;
  printf("MISMATCH %s of %a, %a (n %d)\n", what, a, b, n);
  bad = 1;
}

/* The bound stays below 2147483647, so the (int) casts in main are defined; infinities and NaNs
   fail it. */
static int in_range(double x) { return fabs(x) < 2e9; }

int main(void) {
  static const double v[] = {0.0,  -0.0,     1.0,       -1.0,     0.5,     2.5,     -2.5,
                             3.5,  -7.25,    1e300,     -1e300,   DBL_MIN, INFINITY, -INFINITY,
                             NAN,  -NAN,     123456.75, 1e-30,    2.0,     -3.0};
  int count = (int)(sizeof v / sizeof v[0]);
  for (int p = 0; p < count; ++p)
    for (int q = 0; q < count; ++q) {
      a = v[p];
      b = v[q];
      /* Narrowing can change a relation: 1e300 becomes an infinity as a float, so it equals
         INFINITY there but is less than it as a double. */
      fa = (float)a;
      fb = (float)b;
      /* The exponent runs from -8 to 11 over the 20 columns, so negative, zero and positive powers
         all occur. */
      n = q - 8;
      fc();
      for (int t = 0; t < 2; ++t)
        for (int k = 0; k < 6; ++k) {
          double x = t ? fa : a, y = t ? fb : b;
          int want = relation(k, x, y);
          for (int form = 0; form < 3; ++form)
            if (rel[18 * t + 3 * k + form] != want) {
              printf("MISMATCH %s relation %d form %d of %a, %a: %d\n", t ? "float" : "double",
                     18 + k, form, x, y, rel[18 * t + 3 * k + form]);
              bad = 1;
            }
        }
      /* rint in the default rounding mode takes ties to the even neighbour: 2.5 gives 2 and 3.5
         gives 4. */
      if (in_range(a) && a == a && r_a != (int)rint(a)) {
        printf("MISMATCH round of %a: %d\n", a, r_a);
        bad = 1;
      }
      if (in_range(fa) && fa == fa && r_fa != (int)rint(fa)) {
        printf("MISMATCH round of float %a: %d\n", (double)fa, r_fa);
        bad = 1;
      }
      double sum = a + b;
      if (in_range(sum) && sum == sum && r_sum != (int)rint(sum)) {
        printf("MISMATCH round of %a + %a: %d\n", a, b, r_sum);
        bad = 1;
      }
      double want_ab = pow(a, b), want_an = pow(a, (double)n);
      /* The power is computed in double and narrowed once at the end. */
      float want_ff = (float)pow((double)fa, (double)fb);
      same_bits("pow", &p_ab, &want_ab, sizeof want_ab);
      same_bits("pow with an integer exponent", &p_an, &want_an, sizeof want_an);
      same_bits("pow of floats", &p_ff, &want_ff, sizeof want_ff);
    }
  printf("%s\n", bad ? "wrong" : "right");
  return 0;
}
