/* The bytes of initialised bit fields as the object file holds them. */
#include <stdio.h>

extern unsigned char bits[24];
extern int pair[2];
int probe(void);

int main(void) {
  /* f1 5 and f2 -3 share byte 0; f3 0xabc covers byte 1 and the low half
     of byte 2, f4 its high half; f5 (bit 70) starts the next window at
     byte 8 bit 6; f6 (byte 8, bit 60) ends one window and begins another. */
  static const unsigned char want[24] = {0xd5, 0xbc, 0xfa, 0,    0,    0, 0, 0, 0x40, 0x55, 0, 0,
                                         0,    0,    0,    0xf0, 0x0f, 0, 0, 0, 0,    0,    0, 0};
  int bad = 0;
  for (int i = 0; i < 24; ++i) {
    printf("%02x%c", bits[i], i % 8 == 7 ? '\n' : ' ');
    if (bits[i] != want[i]) {
      printf("MISMATCH byte %d: %#x, expected %#x\n", i, bits[i], want[i]);
      bad = 1;
    }
  }
  printf("after %d, pair %d %d\n", probe(), pair[0], pair[1]);
  if (probe() != 42 || pair[0] != 0 || pair[1] != 7) {
    printf("MISMATCH: after 42, pair 0 7 expected\n");
    bad = 1;
  }
  return bad;
}
