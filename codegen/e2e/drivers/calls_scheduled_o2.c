/* Calls scheduled at level 3, against C: h1 checks that the store before
   it was made, and changes g and x, which the code after the call must
   read afresh. */
#include <stdio.h>

int g1, g, x, y, z;
void across(int p, int q), after(void), stored(void);

static int bad, seen_x, want_x;
static void expect(const char *what, int got, int want) {
  if (got != want && bad++ < 20)
    printf("MISMATCH %s: %d, C gives %d\n", what, got, want);
}

int h1(int a) {
  expect("x seen by h1", x, want_x);
  seen_x = x;
  g = a * 3 + 1;
  x += 100;
  return a + 1000;
}

int main(void) {
  static const int values[] = {0, 1, -5, 0x12345, -77777};
  for (unsigned i = 0; i < 5; ++i)
    for (unsigned j = 0; j < 5; ++j) {
      int p = values[i], q = values[j];
      x = want_x = p, g = q, g1 = q;
      across(p, q);
      expect("across y", y, (int)((unsigned)(p + q) + 1005u));
      expect("across z", z, (int)((unsigned)(p + q) * (unsigned)(p + q)));
      x = want_x = q;
      after();
      expect("after y", y, 1006 + 19 * 19);
      want_x = g1;
      stored();
      expect("stored x", x, g1 + 100);
      expect("stored y", y, 1007 + g1 + 100);
    }
  printf("%s\n", bad ? "results differ" : "calls keep what they read and write in C order");
  return bad != 0;
}
