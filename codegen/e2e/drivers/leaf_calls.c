/* Callers of a leaf procedure go on after the call: ten calls from a loop,
   then a store behind a single call. */
#include <stdio.h>

int lc_n, lc_i, lc_done;
void lc_loop(void);
void lc_after(void);

int main(void) {
  lc_loop();
  printf("loop: n %d i %d done %d\n", lc_n, lc_i, lc_done);
  if (lc_n != 10 || lc_i != 10 || lc_done != 1)
    printf("MISMATCH after the loop: C gives n 10 i 10 done 1\n");
  lc_after();
  printf("after: n %d done %d\n", lc_n, lc_done);
  if (lc_n != 11 || lc_done != 42)
    printf("MISMATCH after the single call: C gives n 11 done 42\n");
  return 0;
}
