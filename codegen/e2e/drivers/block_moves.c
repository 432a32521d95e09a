/* Runs block_moves() for a few a and compares its stores with C's. */
#include <stdio.h>

/* Calls block_moves() and early_return() for five values of a and checks what they leave in the
   bm_ globals against the same choices made in C. */
int a;
extern int bm_r1, bm_r2, bm_r3;
void block_moves(void);
void early_return(void);

int main(void) {
  static const int as[] = {-7, 0, 5, 6, 1000};
  int bad = 0;
  for (int n = 0; n < 5; ++n) {
    a = as[n];
    block_moves();
    int r1 = a > 5 ? 2 : 1;
    int r2 = a > 5 ? a + 2 : a * 3;
    int r3 = r1 + r2;
    printf("a=%d: %d %d %d", a, bm_r1, bm_r2, bm_r3);
    if (bm_r1 != r1 || bm_r2 != r2 || bm_r3 != r3) {
      printf(" MISMATCH (want %d %d %d)", r1, r2, r3);
      bad = 1;
    }
    printf("\n");
    /* The -1 shows a store that was not made: a = 0 must leave both, a = 1000 only bm_r2. */
    bm_r1 = bm_r2 = -1;
    early_return();
    r1 = a > 0 ? 7 : -1;
    r2 = a > 0 && a <= 10 ? a : -1;
    printf("early a=%d: %d %d", a, bm_r1, bm_r2);
    if (bm_r1 != r1 || bm_r2 != r2) {
      printf(" MISMATCH (want %d %d)", r1, r2);
      bad = 1;
    }
    printf("\n");
  }
  return bad;
}
