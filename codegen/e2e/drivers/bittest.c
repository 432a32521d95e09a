/* Branches on bits of x against C, in the corpus's order: masks, then the
   four branch forms, then x in memory and in a register; the masks come from
   the corpus generator. */
#include <limits.h>
#include <stdio.h>

#include "twin.h"

int x, y, z;
int res[128];
void bits(void);

static int not_taken(int form, int bits) {
  /* jt on the bits, jf on them, jt on bits == 0, jt on bits != 0 */
  return form == 0 || form == 3 ? bits == 0 : bits != 0;
}

int main(void) {
  static const int v[] = {0,         1,       0x80, 0x100,      0x8000, 0x10000, 0x800000,
                          0x1000000, INT_MIN, -1,   0x5a5a5a5a, 0xfe,   0x1ff00};
  const int nm = sizeof masks / sizeof masks[0], nv = sizeof v / sizeof v[0];
  int bad = 0;
  for (int i = 0; i < nv; ++i)
    for (int j = 0; j < nv; ++j) {
      x = v[i];
      y = v[j];
      bits();
      int k = 0;
      for (int m = 0; m <= nm; ++m)
        for (int form = 0; form < 4; ++form)
          for (int place = 0; place < (m < nm ? 2 : 1); ++place, ++k) {
            int mask = m < nm ? masks[m] : y;
            int want = not_taken(form, (x & mask) != 0 ? 1 : 0);
            if (res[k] != want) {
              printf("MISMATCH mask %#x form %d place %d: x %#x gives %d, C %d\n", mask, form,
                     place, x, res[k], want);
              bad = 1;
            }
          }
    }
  printf("branches on bits %s\n", bad ? "differ" : "agree");
  return bad;
}
