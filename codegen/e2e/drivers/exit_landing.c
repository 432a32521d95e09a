/* Runs the loops that leave for an outer loop's label and compares with C. */
#include <stdio.h>

int el_r, el_i, el_j;
void el_nest(void);
void el_cond(void);

int main(void) {
  int r = 0, bad = 0;
  for (int i = 1; i <= 4; ++i)
    for (int j = 1;; ++j) {
      ++r;
      if (j >= i)
        break;
    }
  el_nest();
  printf("nest: r = %d, i = %d\n", el_r, el_i);
  if (el_r != r || el_i != 5) {
    printf("MISMATCH nest: C gives %d\n", r);
    bad = 1;
  }
  el_cond();
  printf("cond: r = %d, i = %d\n", el_r, el_i);
  if (el_r != r || el_i != 5) {
    printf("MISMATCH cond: C gives %d\n", r);
    bad = 1;
  }
  return bad;
}
