/* Runs unsigned_quotients() over a few unsigned chars and shorts and
   compares its results with C's. */
#include <stdio.h>

/* Loads eight unsigned inputs, calls unsigned_quotients() and compares uq_q1 to uq_q8 with
   quotients, remainders and shifts computed in C from the same globals. The input tables include
   values on both sides of the sign bit, where a wrong sign extension would show. */
unsigned char uq_sq1;
unsigned char uq_sq2;
unsigned short uq_sq3;
unsigned short uq_sq4;
unsigned char uq_sq5;
unsigned short uq_sq6;
unsigned short uq_sq7;
unsigned char uq_sq8;
extern int uq_q1, uq_q2, uq_q3, uq_q4, uq_q5, uq_q6, uq_q7, uq_q8;
void unsigned_quotients(void);

int main(void) {
  static const unsigned char ucs[] = {0, 1, 7, 8, 127, 128, 200, 255};
  static const unsigned short uss[] = {0, 1, 999, 1000, 32767, 32768, 40000, 65535};
  int bad = 0;
  for (int n = 0; n < 8; ++n) {
    uq_sq1 = ucs[n];
    uq_sq2 = ucs[n];
    uq_sq3 = uss[n];
    uq_sq4 = uss[n];
    uq_sq5 = ucs[n];
    uq_sq6 = uss[n];
    uq_sq7 = uss[n];
    uq_sq8 = ucs[n];
    unsigned_quotients();
    /* The casts widen without a sign, so every operand is non-negative: 32768 >> 15 must be 1, and
       200 / 8 and 200 >> 3 are both 25. */
    int want[] = {(int)uq_sq1 / 8,  (int)uq_sq2 / 3,    (int)uq_sq3 % 16,  (int)uq_sq4 % 10,
                  (int)uq_sq5 >> 3, (int)uq_sq6 / 1000, (int)uq_sq7 >> 15, (int)uq_sq8 % 7};
    int got[] = {uq_q1, uq_q2, uq_q3, uq_q4, uq_q5, uq_q6, uq_q7, uq_q8};
    printf("n=%d:", n);
    for (int j = 0; j < 8; ++j) {
      printf(" %d", got[j]);
      if (got[j] != want[j]) {
        printf(" MISMATCH at %d (want %d)", j, want[j]);
        bad = 1;
      }
    }
    printf("\n");
  }
  return bad;
}
