/* buf's address kept in a register across a join, against C: q == 0 (j
   chosen as minus buf's address) takes the path that stores r. */
#include <stdint.h>
#include <stdio.h>

char buf[64];
char *p, *q;
int i, j, r;
void twice(void);

static int bad;
static void expect(const char *what, intptr_t got, intptr_t want) {
  if (got != want && bad++ < 20)
    printf("MISMATCH %s: %ld, C gives %ld\n", what, (long)got, (long)want);
}

int main(void) {
  static const int offsets[] = {0, 1, 17, 63};
  for (unsigned a = 0; a < 4; ++a)
    for (int zero = 0; zero < 2; ++zero) {
      i = offsets[a];
      j = zero ? -(int)(intptr_t)buf : offsets[3 - a];
      r = -1;
      twice();
      expect("q", (intptr_t)q, (intptr_t)buf + j);
      expect("p", (intptr_t)p, (intptr_t)(buf + i));
      expect("r", r, zero ? 5 : -1);
    }
  printf("%s\n", bad ? "results differ" : "addresses as C computes them");
  return bad != 0;
}
