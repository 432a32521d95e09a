/* Packed decimal values of 31 digits and their results of up to 62 digits,
   against the results the corpus generator computed with Python's decimal
   module (twin.h), for every pair of its operands; by a zero divisor each
   division raises the divide error and, passed over, gives 0. */
#include "divide_error.h"

#include <stdio.h>
#include <string.h>

#include "twin.h"

/* For each operand pair, main copies the packed values into x and y, runs dw_plain() and then
   dw_divide(), and compares the dw_ buffers with the expected case. Operand 0 as divisor takes a
   separate path, which counts the divide errors and expects zeros. */
unsigned char x[16], y[16];
unsigned char dw_s[17], dw_d[17], dw_p[32], dw_t[16], dw_q[21], dw_i[16], dw_r[16], dw_m[16],
    dw_n[16], dw_a[16], dw_z[14], dw_w[26];
int dw_lt, dw_eq;
void dw_plain(void);
void dw_divide(void);

static int bad;

static void hex(const unsigned char *p, size_t n) {
  for (size_t k = 0; k < n; ++k)
    printf("%02x", p[k]);
}

static void expect(int i, int j, const char *what, const unsigned char *got,
                   const unsigned char *want, size_t n) {
  /* The comparison is by bytes, so the sign code must match as well as the digits. */
  if (memcmp(got, want, n) == 0)
    return;
  printf("MISMATCH %s of operands %d and %d: ", what, i, j);
  hex(got, n);
  printf(", Python's decimal gives ");
  hex(want, n);
  printf("\n");
  bad = 1;
}

int main(void) {
  /* Must precede the loops: the very first pair already divides by zero. */
  catch_divide_errors();
  long checks = 0;
  for (int i = 0; i < DW_VALUES; ++i) {
    for (int j = 0; j < DW_VALUES; ++j) {
      const struct dw_case *c = &dw_cases[i][j];
      memcpy(x, dw_values[i], 16);
      memcpy(y, dw_values[j], 16);
      dw_plain();
      expect(i, j, "x + y", dw_s, c->s, sizeof dw_s);
      expect(i, j, "x - y", dw_d, c->d, sizeof dw_d);
      expect(i, j, "x * y", dw_p, c->p, sizeof dw_p);
      expect(i, j, "x * y, low 31 digits", dw_t, c->t, sizeof dw_t);
      expect(i, j, "-x", dw_n, c->n, sizeof dw_n);
      expect(i, j, "abs y", dw_a, c->a, sizeof dw_a);
      expect(i, j, "x rescaled by -5, rounded", dw_z, c->z, sizeof dw_z);
      expect(i, j, "x rescaled by 20", dw_w, c->w, sizeof dw_w);
      if (dw_lt != c->lt || dw_eq != c->eq) {
        printf("MISMATCH x < y, x = y of operands %d and %d: %d %d, Python gives %d %d\n", i, j,
               dw_lt, dw_eq, c->lt, c->eq);
        bad = 1;
      }
      /* Eight packed results and two comparison flags. */
      checks += 10;
      if (j == 0) { /* operand 0 is zero: four divisions raise, each giving 0 */
        unsigned char *results[4] = {dw_q, dw_i, dw_r, dw_m};
        for (int k = 0; k < 4; ++k) { /* all nines until then */
          size_t n = k == 0 ? sizeof dw_q : sizeof dw_i;
          /* The preset makes a result that is never written differ from the expected zero. The
             last byte holds one digit and the plus sign, hence 0x9c. */
          memset(results[k], 0x99, n);
          results[k][n - 1] = 0x9c;
        }
        /* The counter runs on over all operands, so the four new errors are found as a difference. */
        long before = divide_errors;
        dw_divide();
        if (divide_errors - before != 4) {
          printf("MISMATCH x / 0, x rem 0, x mod 0 of operand %d: %ld divide errors\n", i,
                 divide_errors - before);
          bad = 1;
        }
        /* Packed zeros with a plus sign: 16 bytes hold 31 digits and the sign, 21 bytes hold 41. */
        static const unsigned char zero31[16] = {[15] = 0x0c}, zero41[21] = {[20] = 0x0c};
        expect(i, j, "x / 0, scale 10, rounded", dw_q, zero41, sizeof dw_q);
        expect(i, j, "x / 0, truncated", dw_i, zero31, sizeof dw_i);
        expect(i, j, "x rem 0", dw_r, zero31, sizeof dw_r);
        expect(i, j, "x mod 0", dw_m, zero31, sizeof dw_m);
        /* Four results and the count of divide errors. */
        checks += 5;
        /* Skips the ordinary path, whose dw_divide() would raise the errors again. */
        continue;
      }
      dw_divide();
      expect(i, j, "x / y, scale 10, rounded", dw_q, c->q, sizeof dw_q);
      expect(i, j, "x / y, truncated", dw_i, c->i, sizeof dw_i);
      expect(i, j, "x rem y", dw_r, c->r, sizeof dw_r);
      expect(i, j, "x mod y", dw_m, c->m, sizeof dw_m);
      checks += 4;
    }
  }
  printf("%ld decimal results of 31-digit operands compared\n", checks);
  return bad;
}
