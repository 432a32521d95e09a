/* A block copy in line and a product after it, against C: the copy's
   moves may be passed by the load of x, not by the load of da[1], which
   reads what the copy stored. */
#include <stdio.h>

int da[3], sa[3], x, y;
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
      for (int k = 0; k < 3; ++k)
        sa[k] = values[(i + k) % 4], da[k] = -1;
      x = values[j], y = 0;
      apart();
      for (int k = 0; k < 3; ++k)
        expect("apart da", da[k], sa[k]);
      expect("apart y", y, (int)((unsigned)values[j] * 7u + 1u));
      for (int k = 0; k < 3; ++k)
        da[k] = -1;
      y = 0;
      through();
      expect("through y", y, (int)((unsigned)sa[1] * 7u + 1u));
    }
  printf("%s\n", bad ? "results differ" : "block copies in their C order where it matters");
  return bad != 0;
}
