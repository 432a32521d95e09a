/* Minimum and maximum of constants, folded by their simplifiers, against what
   the compare of the expansion gives (fucom and the status word: min(p, q)
   = q >= p ? p : q, max(p, q) = q >= p ? q : p), bit for bit; and
   "__xilconc" of one piece as long as its target against the routine's
   meaning. */
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

double x, rd0, rd1, rd2, rd3, rd4, rd5, rd6;
float fx, rf0, rf1, rf2;
int32_t k, ri0, ri1, ri2, ri3, ri4, n;
uint32_t ru0, ru1;
unsigned char t1[16], t2[16], t3[16], s[16];
void mm(void);

#define MIN(p, q) ((q) >= (p) ? (p) : (q))
#define MAX(p, q) ((q) >= (p) ? (q) : (p))

static int bad, checks, xilconc_calls;

/* The concatenation routine: the pieces one after the other into the
   target of tlen bytes, the rest of it blank; a3 is not read here. */
void _xilconc(unsigned char *target, int32_t tlen, int32_t a3, int32_t pairs, ...) {
  (void)a3;
  ++xilconc_calls;
  __builtin_va_list ap;
  __builtin_va_start(ap, pairs);
  int32_t at = 0;
  for (int32_t i = 0; i < pairs; ++i) {
    const unsigned char *piece = __builtin_va_arg(ap, const unsigned char *);
    int32_t len = __builtin_va_arg(ap, int32_t);
    for (int32_t j = 0; j < len && at < tlen; ++j)
      target[at++] = piece[j];
  }
  __builtin_va_end(ap);
  while (at < tlen)
    target[at++] = ' ';
}

static void same(const char *what, const void *got, const void *want, size_t size, double arg) {
  ++checks;
  if (memcmp(got, want, size) == 0)
    return;
  if (bad++ < 20)
    printf("MISMATCH %s with x = %g\n", what, arg);
}

static void same_d(const char *what, double got, double want, double arg) {
  same(what, &got, &want, sizeof got, arg);
}

static void same_f(const char *what, float got, float want, double arg) {
  same(what, &got, &want, sizeof got, arg);
}

static void same_i(const char *what, int64_t got, int64_t want, double arg) {
  same(what, &got, &want, sizeof got, arg);
}

int main(void) {
  static const double v[] = {-1e300, -7.25, -1.0, 1.0, 1.5, 2.5, 3.0, 1e300, INFINITY, -INFINITY};
  enum { N = sizeof v / sizeof v[0] };
  for (int i = 0; i < N; ++i) {
    x = v[i];
    fx = (float)v[i];
    k = (int32_t)(i * 3 - 12);
    n = i;
    memcpy(s, "ABCDEFGHIJKLMNOP", 16);
    memset(t1, '.', sizeof t1);
    memset(t2, '.', sizeof t2);
    memset(t3, '.', sizeof t3);
    xilconc_calls = 0;
    mm();
    same_d("min(1.5, 2.5)", rd0, MIN(1.5, 2.5), x);
    same_d("max(1.5, 2.5)", rd1, MAX(1.5, 2.5), x);
    same_d("max(-0.0, 0.0)", rd2, MAX(-0.0, 0.0), x);
    same_d("min(1e300, -3.25)", rd3, MIN(1e300, -3.25), x);
    same_d("min(2.5, x)", rd4, MIN(2.5, x), x);
    same_d("max(2.5, x)", rd5, MAX(2.5, x), x);
    same_d("max(min(1.5, 2.5), x)", rd6, MAX(MIN(1.5, 2.5), x), x);
    same_f("minf(-1, -2)", rf0, MIN(-1.0f, -2.0f), x);
    same_f("maxf(-0.0, 0.0)", rf1, MAX(-0.0f, 0.0f), x);
    same_f("maxf(-1, fx)", rf2, MAX(-1.0f, fx), x);
    same_i("min4(3, -5)", ri0, -5, x);
    same_i("max4(3, -5)", ri1, 3, x);
    same_i("min4(7, k)", ri2, k < 7 ? k : 7, x);
    same_i("max4(7, k)", ri3, k > 7 ? k : 7, x);
    same_i("min4(4, 4)", ri4, 4, x);
    same_i("unsigned min4(-1, 1)", ru0, 1, x);
    same_i("unsigned max4(-1, 1)", ru1, 0xFFFFFFFFu, x);
    unsigned char want[16];
    memset(want, '.', sizeof want);
    memcpy(want, s, 8);
    same("xilconc of 8 into 8", t1, want, 16, x);
    memcpy(want, "ABCDE   ", 8);
    same("xilconc of 5 into 8", t2, want, 16, x);
    memset(want, '.', sizeof want);
    memset(want, ' ', (size_t)n);
    memcpy(want, s, (size_t)(n < 8 ? n : 8));
    same("xilconc of 8 into n", t3, want, 16, x);
    /* The copy of one piece as long as its target calls no routine. */
    same_i("routine calls", xilconc_calls, 2, x);
  }
  printf("%d checks%s\n", checks, bad ? "" : ", all equal");
  return 0;
}
