/* A floating load that scheduling may or may not move above an integer
   store, against C: p points at the low word of b in through, so the
   product reads the bits just stored. */
#include <stdio.h>
#include <string.h>

int ix, ia, *p;
double b, c, y;
void apart(void), through(void);

static int bad;
static void expect(const char *what, double got, double want) {
  if (memcmp(&got, &want, sizeof got) != 0 && bad++ < 20)
    printf("MISMATCH %s: %a, C gives %a\n", what, got, want);
}

int main(void) {
  static const int words[] = {0, 1, -5, 0x12345678};
  static const double values[] = {0.0, 1.5, -3.25, 1e100};
  for (unsigned i = 0; i < 4; ++i)
    for (unsigned j = 0; j < 4; ++j) {
      ix = words[i], b = values[j], c = 3.0, ia = -1, y = -1;
      apart();
      expect("apart ia", ia, words[i]);
      expect("apart y", y, values[j] * 3.0);
      ix = words[i], b = values[j], c = 3.0, y = -1, p = (int *)&b;
      double want = values[j];
      memcpy(&want, &words[i], sizeof words[i]);
      through();
      expect("through y", y, want * 3.0);
    }
  printf("%s\n", bad ? "results differ" : "floating loads in their C order where it matters");
  return bad != 0;
}
