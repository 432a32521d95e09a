/* Packed decimal arithmetic of the generated code against C.

   The generated procedures compile their decimal statements into programs of
   decimal instructions that the helper library's "__decimal_program" runs.
   The C twin computes every statement with 64-bit integers; a division by
   zero raises the divide error and, passed over, gives 0. */
#include "divide_error.h"
#include "packed_items.h"

/* Runs each generated decimal procedure on packed operands held in globals and compares what it
   stores with the same statement worked out in 64-bit integers. A round packs the inputs, calls
   one procedure and unpacks its results, so an item that an earlier call overwrote has to be
   packed again before it serves as input. Zero divisors take a separate path that counts divide
   errors. Two further loops cover conversions from and to 32-bit integers and doubles. Mismatches
   are printed without stopping the run, and they set the exit status. */
unsigned char a[8], b[8], c[8], d[8], q[8], r[8], e[8];
int32_t x, y, z;
unsigned char cells[2][8];
double g, h, w;
unsigned char *p = cells[0];
void dp_add(void);
void dp_sub(void);
void dp_back(void);
void dp_mul(void);
void dp_div(void);
void dp_rem(void);
void dp_mod(void);
void dp_divrem(void);
void dp_compare(void);
void dp_convert(void);
void dp_rescale(void);
void dp_twice(void);
void dp_pointer(void);
void dp_float(void);
void dp_outer(void);

/* ---- the C twin ---- */

static int64_t wrap(int64_t v, int digits) { return v % P10[digits]; }

/* Rounds to nearest, with halves going away from zero; dv must not be 0. The direction comes from
   the operands' signs because the truncated quotient may be 0 and carry none: -7 / 10 gives qt = 0
   and rt = -7, and since 14 >= 10 the result is -1. Likewise -15 / 10 becomes -2. */
static int64_t round_div(int64_t n, int64_t dv) {
  int64_t qt = n / dv, rt = n % dv;
  if (2 * (rt < 0 ? -rt : rt) >= (dv < 0 ? -dv : dv))
    qt += (n < 0) == (dv < 0) ? 1 : -1;
  return qt;
}

static int bad;

static void expect(const char *what, int64_t va, int64_t vb, int64_t got, int64_t want) {
  if (got == want)
    return;
  printf("MISMATCH %s a=%lld b=%lld: %lld, C gives %lld\n", what, (long long)va, (long long)vb,
         (long long)got, (long long)want);
  bad = 1;
}

/* A call whose divisions by zero each raised the divide error once and,
   passed over, stored 0 into its results (of the given digit counts). */
static void zero_divisor(const char *what, int64_t va, void (*call)(void), long divisions,
                         unsigned char *result1, int digits1, unsigned char *result2, int digits2) {
  /* Starting from 1 lets a result that was never stored be told apart from a stored 0. */
  pack(result1, digits1, 1);
  pack(result2, digits2, 1);
  /* The counter runs on through the whole program, so only its growth across this call counts. */
  long before = divide_errors;
  call();
  if (divide_errors - before != divisions) {
    printf("MISMATCH %s a=%lld b=0: %ld divide errors, %ld divisions\n", what, (long long)va,
           divide_errors - before, divisions);
    bad = 1;
  }
  /* The results are compared as bytes with a freshly packed 0, so the representation has to agree
     too, not just the value. An item of n digits takes n / 2 + 1 bytes: 4 for 7 digits, 6 for 11
     and 8 for 15, which is the most this buffer holds. */
  unsigned char zero[8];
  pack(zero, digits1, 0);
  int stored = memcmp(result1, zero, (size_t)(digits1 / 2 + 1)) == 0;
  pack(zero, digits2, 0);
  if (!stored || memcmp(result2, zero, (size_t)(digits2 / 2 + 1)) != 0) {
    printf("MISMATCH %s a=%lld b=0: %lld %lld, not 0\n", what, (long long)va,
           (long long)unpack(result1, digits1), (long long)unpack(result2, digits2));
    bad = 1;
  }
}

static void set(int64_t va, int64_t vb) {
  pack(a, 7, va);
  pack(b, 7, vb);
}

int main(void) {
  /* Must come before the first zero divisor, since the handler is what counts the fault and steps
     over it. */
  catch_divide_errors();
  static const int64_t values[] = {0,       1,      -1,      3,        7,       -7,
                                   50,      -50,    150,     12345,    -12345,  314159,
                                   -271828, 999999, 5000000, -5000000, 9999999, -9999999};
  static const int32_t binaries[] = {0,       1,        -1,        123456789,  -123456789,
                                     9999999, 10000000, -10000001, 2147483647, -2147483647 - 1};
  const int n = sizeof values / sizeof values[0];
  const int nb = sizeof binaries / sizeof binaries[0];
  long checks = 0;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      int64_t va = values[i], vb = values[j];
      /* In every third round c0 is a - b, which makes a == b + c true; otherwise the comparison
         would seldom hold. The other choice, 3a - b, is at most 39999996 in size and fits the 9
         digits of c. */
      int64_t c0 = (i + j) % 3 == 0 ? va - vb : wrap(va * 3 - vb, 9), r0 = values[(i + j) % n];

      set(va, vb);
      dp_add();
      expect("a + b", va, vb, unpack(c, 9), wrap(va + vb, 9));
      expect("-a", va, vb, unpack(d, 15), -va);
      expect("abs b", va, vb, unpack(r, 7), vb < 0 ? -vb : vb);

      dp_sub();
      expect("a - b", va, vb, unpack(c, 9), wrap(va - vb, 9));
      expect("a + b, scale -1, rounded", va, vb, unpack(d, 15), round_div(va + vb, 10));

      /* r is both operand and result here, so it gets a known value first. Each of the two
         assignments cuts to 7 digits: with b = 9999999 and r0 = -9999999, the first gives
         19999998, kept as 9999998. */
      pack(r, 7, r0);
      dp_back();
      expect("r = b - r; r = r - a", va, vb, unpack(r, 7), wrap(wrap(vb - r0, 7) - va, 7));

      dp_mul();
      expect("a * b", va, vb, unpack(d, 15), wrap(va * vb, 15));
      /* The rounding comes before the cut to 9 digits. For 9999999 * 9999999 = 99999980000001 the
         scaled value is 9999998000, and c keeps 999998000. */
      expect("a * b, scale -4, rounded", va, vb, unpack(c, 9), wrap(round_div(va * vb, 10000), 9));

      /* dp_mul has just written c, so the comparison operand is packed only now. */
      pack(c, 9, c0);
      dp_compare();
      expect("a < b", va, vb, x, va < vb);
      expect("a == b + c", va, vb, y, va == vb + c0);
      expect("a > b", va, vb, z, va > vb ? 2 : 1);

      dp_rescale();
      /* Rounding can carry into a digit that e lacks: 9999999 becomes 100000, and its low 5 digits
         are 0. */
      expect("a rescaled by -2, rounded", va, vb, unpack(e, 5), wrap(round_div(va, 100), 5));
      expect("a rescaled by 3", va, vb, unpack(c, 9), wrap(va * 1000, 9));
      expect("a + b rescaled by -1, rounded", va, vb, unpack(q, 11), round_div(va + vb, 10));

      dp_twice();
      expect("a - a * b into c", va, vb, unpack(c, 9), wrap(va - va * vb, 9));
      expect("a - a * b into d", va, vb, unpack(d, 15), va - va * vb);

      dp_outer();
      /* The expected sum is cut to 7 digits although c has room for 9, so 9999999 + 1 must arrive
         as 0. */
      expect("nested t + b", va, vb, unpack(c, 9), wrap(va + vb, 7));

      /* dp_pointer overwrites this cell with p[1] - b, and the product checked afterwards uses
         that new value, already cut to 7 digits. */
      pack(cells[1], 7, r0);
      dp_pointer();
      expect("p[1] - b", va, vb, unpack(cells[1], 7), wrap(r0 - vb, 7));
      expect("a * p[1]", va, vb, unpack(cells[0], 15), va * wrap(r0 - vb, 7));
      checks += 20;

      if (vb != 0) {
        dp_div();
        /* The dividend is scaled up before a truncating division: 3 / 7 gives 3000 / 7 = 428,
           meaning 0.428. */
        expect("a / b, scale 3", va, vb, unpack(q, 11), wrap(va * 1000 / vb, 11));
        expect("a / b, scale 2, rounded", va, vb, unpack(d, 15), round_div(va * 100, vb));
        dp_rem();
        expect("a rem b", va, vb, unpack(r, 7), va % vb);
        dp_mod();
        int64_t m = va % vb;
        /* Unlike the remainder, the modulus is never negative: -7 rem 50 is -7, and adding the
           divisor's magnitude gives 43. */
        expect("a mod b", va, vb, unpack(r, 7), m < 0 ? m + (vb < 0 ? -vb : vb) : m);
        /* Both items still hold results of the calls above, and clearing them keeps those from
           passing for results of dp_divrem. */
        pack(q, 11, 0);
        pack(r, 7, 0);
        dp_divrem();
        expect("a / b with its remainder", va, vb, unpack(q, 11), va / vb);
        expect("a rem b with its quotient", va, vb, unpack(r, 7), va % vb);
        checks += 6;
      } else {
        /* The number after the procedure is how many divide errors it must raise. Where there is a
           single result, r is passed twice and is simply checked twice. */
        zero_divisor("a / b", va, dp_div, 2, q, 11, d, 15);
        zero_divisor("a rem b", va, dp_rem, 1, r, 7, r, 7);
        zero_divisor("a mod b", va, dp_mod, 1, r, 7, r, 7);
        zero_divisor("a / b with its remainder", va, dp_divrem, 2, q, 11, r, 7);
        checks += 4;
      }
    }
  }
  for (int i = 0; i < nb; ++i) {
    for (int j = 0; j < n; ++j) {
      /* The factor 11 makes c use up to 9 digits, while b + c stays at most 119999988 in size and
         so fits the 32-bit y. */
      int64_t vb = values[j], c0 = values[(i + j) % n] * 11;
      x = binaries[i];
      pack(b, 7, vb);
      pack(c, 9, c0);
      dp_convert();
      expect("a = x", x, vb, unpack(a, 7), wrap(x, 7));
      expect("y = b + c", x, vb, y, vb + c0);
      /* Widened before multiplying, since 2147483647 * 9999999 is far beyond 32 bits. */
      expect("e = x * b", x, vb, unpack(e, 5), wrap((int64_t)binaries[i] * vb, 5));
      checks += 3;
    }
  }
  static const double floats[] = {0.0,      0.25,          -0.75,      1234.75,
                                  -98765.5, 123456789.125, 5e11 + 0.5, -2147483648.0};
  for (unsigned i = 0; i < sizeof floats / sizeof floats[0]; ++i) {
    int64_t va = values[i % n];
    pack(a, 7, va);
    w = floats[i];
    dp_float();
    /* Stored, so that the x87's wider registers round to double first. */
    volatile double twin_g = (double)va, twin_h = (double)va / 100.0;
    /* The conversion to c drops the fraction and then the high digits: 123456789.125 gives
       123456789, and 5e11 + 0.5 gives 0. The doubles must match exactly, with no tolerance. */
    if (g != twin_g || h != twin_h || unpack(c, 9) != wrap((int64_t)w, 9)) {
      printf("MISMATCH floating a=%lld w=%.17g: %.17g %.17g %lld, C gives %.17g %.17g %lld\n",
             (long long)va, w, g, h, (long long)unpack(c, 9), twin_g, twin_h,
             (long long)wrap((int64_t)w, 9));
      bad = 1;
    }
    checks += 3;
  }
  printf("%ld decimal results compared\n", checks);
  return bad;
}
