/* Integers converted to floats through the bit tables: indexed by the
   value's top byte, a table gives the count of low bits a float cannot keep
   (or the mask of the low byte that keeps the others). The result is the
   float of the value with those bits cleared, which is exact. */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

int32_t x;
uint32_t u;
float fx, fu;
void convert(void);

unsigned char _signedBitsShift[256], _unsignedBitsShift[256];
unsigned char _signedBitMask[256], _unsignedBitMask[256];

static int bit_length(unsigned v) {
  int n = 0;
  for (; v != 0; v >>= 1)
    ++n;
  return n;
}

static uint32_t fbits(float f) {
  uint32_t b;
  memcpy(&b, &f, sizeof b);
  return b;
}

int main(void) {
  for (int t = 0; t < 256; ++t) {
    int s = (signed char)t;
    _signedBitsShift[t] = (unsigned char)bit_length((unsigned)(s < 0 ? ~s : s));
    _unsignedBitsShift[t] = (unsigned char)bit_length((unsigned)t);
    _signedBitMask[t] = (unsigned char)(0xFF << _signedBitsShift[t]);
    _unsignedBitMask[t] = (unsigned char)(0xFF << _unsignedBitsShift[t]);
  }
  static const uint32_t v[] = {0,          1,          5,          0x00FFFFFF, 0x01000000,
                               0x01000001, 0x01FFFFFF, 0x12345678, 0x7FFFFFFF, 0x7FFFFF80,
                               0x80000000, 0x80000001, 0xFF000000, 0xFEFFFFFF, 0xFFFFFFFF,
                               0xFFFFFF01, 0xC0000041, 0xDEADBEEF};
  int bad = 0;
  for (unsigned i = 0; i < sizeof v / sizeof v[0]; ++i) {
    x = (int32_t)v[i];
    u = v[i];
    convert();
    int cs = _signedBitsShift[v[i] >> 24], cu = _unsignedBitsShift[v[i] >> 24];
    int32_t xs = (int32_t)((uint32_t)(x >> cs) << cs);
    uint32_t us = (u >> cu) << cu;
    if (fbits(fx) != fbits((float)xs) || fbits(fu) != fbits((float)us)) {
      printf("MISMATCH %#x: %a %a, C %a %a\n", v[i], fx, fu, (float)xs, (float)us);
      bad = 1;
    }
  }
  printf("bit-table conversions %s\n", bad ? "differ" : "agree");
  return bad;
}
