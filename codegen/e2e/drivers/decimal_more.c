/* Scales carried by loads, 64-bit integers to and from packed values, and
   the overflow exception raised at the end of a program after a directive,
   also after a divide error handled meanwhile, against C (the helper
   library's interpreter runs the programs). */
#include "divide_error.h"
#include "packed_items.h"

#include <signal.h>
#include <string.h>

/* The overflow interrupt the interpreter raises (int 4, a trap: the program
   goes on after it when the handler returns), counted. */
static volatile long trapped;
static void on_overflow(int signal, siginfo_t *info, void *context) {
  (void)signal;
  (void)info;
  (void)context;
  ++trapped;
}

unsigned char a[8], b[8], c[8], d[8], e[8], z[8];
int64_t w, v, vp;
void dm_scaled(void);
void dm_wide(void);
void dm_directive(void);
void dm_after(void);
void dm_args(void);
void dm_index(void);
/* A packed item of 9 digits as a result. */
struct p9 {
  unsigned char d[5];
};
struct p9 dm_sum(void);
void dm_use(void);
void dm_zero(void);
/* Arrays of packed items of 7 digits (4 bytes) and 5 digits (3 bytes). */
unsigned char k[2], tab7[10][4], tab5[10][3];
unsigned char *tp = tab7[0], *tp5 = tab5[0];

/* Packed items of 7, 8 and 5 digits passed by value. */
struct p7 {
  unsigned char d[4];
};
struct p8 {
  unsigned char d[5];
};
struct p5 {
  unsigned char d[3];
};
static int64_t took[3];
void dm_take(struct p7 x, struct p8 y, struct p5 z) {
  took[0] = unpack(x.d, 7);
  took[1] = unpack(y.d, 8);
  took[2] = unpack(z.d, 5);
}

/* ---- the C twin ---- */

static int64_t wrap(int64_t x, int digits) { return x % P10[digits]; }

static int bad;

/* Each exception the interpreter counts from start_count on is raised as
   the overflow interrupt. */
static long seen;
static void start_count(void) {
  __decimal_exceptions = 0;
  seen = trapped;
}
static void each_raised_once(const char *what) {
  if (trapped - seen != __decimal_exceptions) {
    printf("MISMATCH %s: %ld overflow interrupts, %d exceptions counted\n", what,
           (long)(trapped - seen), __decimal_exceptions);
    bad = 1;
  }
}

static void expect(const char *what, int64_t va, int64_t vb, int64_t got, int64_t want) {
  if (got == want)
    return;
  printf("MISMATCH %s a=%lld b=%lld: %lld, C gives %lld\n", what, (long long)va, (long long)vb,
         (long long)got, (long long)want);
  bad = 1;
}

int main(void) {
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_sigaction = on_overflow;
  action.sa_flags = SA_SIGINFO;
  sigaction(SIGSEGV, &action, NULL);
  catch_divide_errors();
  pack(z, 7, 0);
  static const int64_t values[] = {0,       1,        -1,      7,       -7,      50,
                                   -50,     12345,    -12345,  314159,  -271828, 999999,
                                   5000000, -5000000, 9999999, -9999999};
  static const int64_t wides[] = {0,
                                  1,
                                  -1,
                                  4294967295LL,
                                  4294967296LL,
                                  -4294967296LL,
                                  123456789012345LL,
                                  -999999999999999LL,
                                  1000000000000000LL,
                                  -1234567890123456789LL,
                                  999999999999999999LL,
                                  -999999999999999999LL};
  const int n = sizeof values / sizeof values[0];
  const int nw = sizeof wides / sizeof wides[0];
  long checks = 0;
  /* Exceptions raised and results that lost digits, per procedure. */
  long raised[3] = {0, 0, 0}, lost[3] = {0, 0, 0};
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      int64_t va = values[i], vb = values[j], vw = wides[(i + j) % nw];
      pack(a, 7, va);
      pack(b, 7, vb);

      start_count();
      dm_scaled();
      expect("a (scale 2) + b", va, vb, unpack(c, 9), wrap(va * 100 + vb, 9));
      expect("b (scale -1)", va, vb, unpack(e, 5), wrap(vb / 10, 5));
      raised[0] += __decimal_exceptions;
      each_raised_once("dm_scaled");
      lost[0] += wrap(va * 100 + vb, 9) != va * 100 + vb || wrap(vb / 10, 5) != vb / 10;

      w = vw;
      start_count();
      dm_wide();
      /* w is moved into a packed item of 15 digits first. */
      int64_t t = wrap(vw, 15) + vb;
      expect("w + b", vw, vb, unpack(d, 15), wrap(t, 15));
      raised[1] += __decimal_exceptions;
      each_raised_once("dm_wide");
      lost[1] += wrap(vw, 15) != vw || wrap(t, 15) != t;
      expect("(int64) a", va, vb, v, va);
      expect("(int64) (a * b)", va, vb, vp, va * vb);

      start_count();
      dm_directive();
      expect("a + b", va, vb, unpack(c, 9), wrap(va + vb, 9));
      expect("a * b, 5 digits", va, vb, unpack(e, 5), wrap(va * vb, 5));
      raised[2] += __decimal_exceptions;
      each_raised_once("dm_directive");
      lost[2] += wrap(va * vb, 5) != va * vb;

      /* The divide error of a / 0, handled by running another decimal
         program, leaves the program's overflow exception for the lost
         digits of a * b, raised at its end. */
      long zero_divides = divide_errors;
      pack(c, 9, 1);
      while_divide_error = dm_after;
      start_count();
      dm_zero();
      while_divide_error = NULL;
      expect("a * b, 5 digits, before a / 0", va, vb, unpack(e, 5), wrap(va * vb, 5));
      expect("a / 0", va, vb, unpack(c, 9), 0);
      expect("divide errors of a / 0", va, vb, divide_errors - zero_divides, 1);
      expect("overflow exceptions after a / 0", va, vb, __decimal_exceptions,
             wrap(va * vb, 5) != va * vb);
      each_raised_once("dm_zero");
      checks += 4;

      dm_after();
      expect("b - a", va, vb, unpack(c, 9), vb - va);

      int64_t ve = unpack(e, 5);
      dm_args();
      expect("argument b", va, vb, took[0], vb);
      expect("argument a + b", va, vb, took[1], va + vb);
      expect("argument e", va, vb, took[2], ve);
      /* Element (i + j) % 10 of both arrays, each array holding values[]. */
      int ik = (i + j) % 10;
      for (int m = 0; m < 10; ++m) {
        pack(tab7[m], 7, values[(m + i) % n]);
        pack(tab5[m], 5, values[(m + j) % n] % 100000);
      }
      pack(k, 3, ik);
      int64_t t7 = values[(ik + i) % n], t5 = values[(ik + j) % n] % 100000;
      dm_index();
      expect("a = tp[k]", ik, vb, unpack(a, 7), t7);
      expect("tp[k] = tp[k] + b", ik, vb, unpack(tab7[ik], 7), wrap(t7 + vb, 7));
      expect("c = tp5[k]", ik, vb, unpack(c, 9), t5);
      expect("d = tp5[k]", ik, vb, unpack(d, 15), t5);
      for (int m = 0; m < 10; ++m)
        if (m != ik && unpack(tab7[m], 7) != values[(m + i) % n]) {
          printf("MISMATCH tp[%d] changed, k=%d\n", m, ik);
          bad = 1;
        }
      pack(a, 7, va);
      struct p9 sum = dm_sum();
      expect("dm_sum()", va, vb, unpack(sum.d, 9), va + vb);
      dm_use();
      expect("dm_sum() - b", va, vb, unpack(d, 15), va);
      checks += 18;
    }
  }
  /* The program after the directive raises whenever digits were lost. A
     procedure's other programs raise as well when it was translated after
     the directive, which the level decides: then for every loss, else never. */
  static const char *const names[3] = {"dm_scaled", "dm_wide", "dm_directive"};
  for (int k = 0; k < 3; ++k) {
    int either = k < 2 && raised[k] == 0;
    if (lost[k] == 0 || (raised[k] != lost[k] && !either)) {
      printf("MISMATCH %s: %ld overflow exceptions raised, C counts %ld lost results\n", names[k],
             raised[k], lost[k]);
      bad = 1;
    }
  }
  printf("%ld decimal results compared, %ld overflow exceptions after the directive\n", checks,
         raised[2]);
  return bad;
}
