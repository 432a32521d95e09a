/* Loads and stores that scheduling may or may not exchange, against C: q
   points at x; p points at b, so the product in through reads the value
   just stored. */
#include <stdio.h>

int x, a, b, y, *p, *q;
void apart(void), through(void);

static int bad;
static void expect(const char *what, int got, int want) {
  if (got != want && bad++ < 20)
    printf("MISMATCH %s: %d, C gives %d\n", what, got, want);
}

int main(void) {
  static const int values[] = {0, 1, -5, 0x12345678};
  for (unsigned i = 0; i < 4; ++i)
    for (unsigned j = 0; j < 4; ++j) {
      x = values[i], b = values[j], a = y = -1, q = &x;
      apart();
      expect("apart a", a, values[i]);
      expect("apart y", y, (int)((unsigned)values[j] * 7u + 1u));
      x = values[i], b = values[j], y = -1, p = &b;
      through();
      expect("through b", b, values[i]);
      expect("through y", y, (int)((unsigned)values[i] * 7u + 1u));
    }
  printf("%s\n", bad ? "results differ" : "loads and stores in their C order where it matters");
  return bad != 0;
}
