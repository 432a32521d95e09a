/* 16:16 conversions against a tiled mapping: selector (address >> 16) * 8 + 7
   with the low 16 bits as the offset (addresses below 2^29); each routine
   takes and answers eax.
   A null address is converted without a call. */
#include <stdint.h>
#include <stdio.h>

uint32_t p, q, s, back, iq, qi;
int32_t i;
void convert(void);

static int to_sel, to_flat;

uint32_t __attribute__((regparm(1))) DosFlatToSel(uint32_t a) {
  ++to_sel;
  return ((a >> 16) << 19 | 7u << 16) | (a & 0xFFFF);
}

uint32_t __attribute__((regparm(1))) DosSelToFlat(uint32_t a) {
  ++to_flat;
  return (a >> 19) << 16 | (a & 0xFFFF);
}

int main(void) {
  static const uint32_t v[] = {0, 1, 0x1234, 0x00010000, 0x12345678, 0x1FFFFFF0, 0x1FFFFFFF};
  int bad = 0;
  for (unsigned k = 0; k < sizeof v / sizeof v[0]; ++k) {
    uint32_t a = v[k];
    p = a;
    s = a == 0 ? 0 : ((a >> 16) << 19 | 7u << 16) | (a & 0xFFFF);
    i = (int32_t)(a ^ 0x5A5A5A5A);
    to_sel = to_flat = 0;
    convert();
    int calls = a != 0;
    if (q != s || back != a || iq != (uint32_t)i || qi != s || to_sel != calls ||
        to_flat != calls) {
      printf("MISMATCH %#x: %#x %#x %#x %#x calls %d %d, C %#x %#x %#x %#x calls %d\n", a, q, back,
             iq, qi, to_sel, to_flat, s, a, (uint32_t)i, s, calls);
      bad = 1;
    }
  }
  printf("16:16 conversions %s\n", bad ? "differ" : "agree");
  return bad;
}
