/* Unsigned relations folded into additions and subtractions through the
   carry flag, against C, in the order the corpus writes them. */
#include <stdio.h>

/* Each call of carry() leaves 64 results in res, which main walks with a running slot number:
   relation outermost, then form, then operand pair. The loops must keep that nesting, or slots are
   judged against the wrong expression. */
unsigned a, b, n;
unsigned res[256];
void carry(void);

static unsigned rel(int r, unsigned x, unsigned y) {
  switch (r) {
  case 19:
    return x >= y;
  case 20:
    return x > y;
  case 21:
    return x <= y;
  default:
    return x < y;
  }
}

int main(void) {
  static const unsigned v[] = {0, 1, 4, 5, 6, 0x7fffffffu, 0x80000000u, 0xfffffffeu, 0xffffffffu};
  const int nv = sizeof v / sizeof v[0];
  int bad = 0;
  for (int i = 0; i < nv; ++i)
    for (int j = 0; j < nv; ++j)
      for (int k = 0; k < 3; ++k) {
        a = v[i];
        b = v[j];
        /* Three neighbouring table entries serve as n for each a, b pair. */
        n = v[(i + j + k) % nv];
        carry();
        int slot = 0;
        for (int r = 19; r <= 22; ++r)
          for (int form = 0; form < 4; ++form)
            for (int ops = 0; ops < 4; ++ops) {
              /* Operand pairs by ops: a with b, a with 5, 5 with a, a + 1 with b. For a =
                 0xffffffff the last compares 0. */
              unsigned x = ops == 2 ? 5 : ops == 3 ? a + 1 : a;
              unsigned y = ops == 0 || ops == 3 ? b : ops == 1 ? 5 : a;
              unsigned t = rel(r, x, y);
              /* Unsigned wrapping is intended: n = 0 with a true relation gives 0xffffffff in form
                 2. */
              unsigned want = form == 0 || form == 1 ? n + t : form == 2 ? n - t : t - n;
              if (res[slot] != want) {
                printf("MISMATCH relation %d form %d operands %d: a %u b %u n %u gives %u, C %u\n",
                       r, form, ops, a, b, n, res[slot], want);
                bad = 1;
              }
              ++slot;
            }
      }
  printf("%d results of %d cases %s\n", 64, nv * nv * 3, bad ? "differ" : "agree");
  return bad;
}
