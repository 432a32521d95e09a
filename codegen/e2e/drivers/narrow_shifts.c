/* Narrow right shifts against C, the cases taken from the corpus generator;
   wide's value has bits set and clear above the narrow ones. */
#include <stdio.h>

#include "twin.h"

int n, wv;
short hs;
unsigned short hu;
signed char bs;
unsigned char bu;
unsigned short r2[CASE_COUNT];
unsigned char r1[CASE_COUNT];
void shifts(void);
int wide(void) { return wv; }

static int narrow(int v, int size, int is_signed) {
  if (size == 2)
    return is_signed ? (short)v : (unsigned short)v;
  return is_signed ? (signed char)v : (unsigned char)v;
}

int main(void) {
  static const int v[] = {0x12348765, (int)0xedcb789a, 0x7fff80ff, (int)0x80000001, -1, 0x5a};
  static const int counts[] = {0, 1, 3, 8, 15, 20};
  int bad = 0;
  for (int i = 0; i < (int)(sizeof v / sizeof v[0]); ++i)
    for (int c = 0; c < (int)(sizeof counts / sizeof counts[0]); ++c) {
      wv = v[i];
      hs = (short)v[i];
      hu = (unsigned short)v[i];
      bs = (signed char)v[i];
      bu = (unsigned char)v[i];
      n = counts[c];
      shifts();
      int slot[3] = {0, 0, 0};
      for (int k = 0; k < CASE_COUNT; ++k) {
        int size = cases[k].size;
        int count = cases[k].count < 0 ? n : cases[k].count;
        int a = narrow(v[i], size, cases[k].is_signed);
        /* An arithmetic shift of a signed value sees its sign, others zeros. */
        int want = cases[k].arithmetic && cases[k].is_signed
                       ? a >> count
                       : (int)((unsigned)narrow(a, size, 0) >> count);
        int got = size == 2 ? r2[slot[2]++] : r1[slot[1]++];
        want = narrow(want, size, 0);
        if (got != want) {
          printf("MISMATCH case %d: value %#x count %d gives %#x, C %#x\n", k, v[i], count, got,
                 want);
          bad = 1;
        }
      }
    }
  printf("narrow right shifts %s\n", bad ? "differ" : "agree");
  return bad;
}
