/* Arithmetic right shifts of unsigned values against C's shift of the same
   bits as int, folded constants and a loaded value alike. */
#include <stdio.h>

#include "twin.h"

unsigned u;
unsigned r[CASE_COUNT];
void shifts(void);

int main(void) {
  static const unsigned v[] = {0x80000001u, 0xfedcba98u, 0x7fffffffu, 0x5au};
  int bad = 0;
  for (int i = 0; i < (int)(sizeof v / sizeof v[0]); ++i) {
    u = v[i];
    shifts();
    for (int k = 0; k < CASE_COUNT; ++k) {
      unsigned value = cases[k].loaded ? u : cases[k].value;
      unsigned want = (unsigned)((int)value >> cases[k].count);
      if (r[k] != want) {
        printf("MISMATCH case %d: %#x >> %d gives %#x, C %#x\n", k, value, cases[k].count, r[k],
               want);
        bad = 1;
      }
    }
  }
  printf("unsigned arithmetic right shifts %s\n", bad ? "differ" : "agree");
  return bad;
}
