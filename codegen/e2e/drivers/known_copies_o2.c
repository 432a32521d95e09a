/* Static words whose copies registers hold at level 3: each procedure
   against its C twin, with the stores that may change the word made to
   change it (p pointing at g, touch changing g). */
#include <stdio.h>

int g, h, a, b, c, pair[2], *p;
void joined(void), stored(void), apart(void), through(void), overlap(void), called(void);
void touch(void) { g += 1000; }

static int bad, checks;
static void expect(const char *what, int got, int want) {
  ++checks;
  if (got != want && bad++ < 20)
    printf("MISMATCH %s: %d, C gives %d\n", what, got, want);
}

int main(void) {
  static const int values[] = {0, 1, -5, 0x12345678};
  for (unsigned i = 0; i < 4; ++i)
    for (unsigned j = 0; j < 4; ++j) {
      int gv = values[i], hv = values[j];
      g = gv, h = hv, c = -1;
      joined();
      expect("joined a", a, gv);
      expect("joined b", b, gv + hv);
      expect("joined c", c, hv == 0 ? 5 : -1);
      g = gv, h = hv, c = -1;
      stored();
      expect("stored g", g, hv * 3);
      expect("stored a", a, hv * 3 - hv);
      pair[0] = gv, pair[1] = hv;
      apart();
      expect("apart a", a, gv);
      expect("apart pair[1]", pair[1], gv == 0 ? 9 : hv);
      expect("apart b", b, gv + 1);
      g = gv, h = hv, p = &g;
      through();
      expect("through a", a, gv);
      expect("through b", b, (hv == 0 ? 7 : gv) + hv);
      g = gv, h = hv;
      overlap();
      int changed = (int)(((unsigned)gv & 0xFFFF00FFu) | 0x5500u);
      expect("overlap b", b, (hv == 0 ? changed : gv) + hv);
      g = gv, h = hv;
      called();
      expect("called b", b, (hv == 0 ? gv + 1000 : gv) + hv);
    }
  printf("%d checks%s\n", checks, bad ? "" : ", all equal");
  return 0;
}
