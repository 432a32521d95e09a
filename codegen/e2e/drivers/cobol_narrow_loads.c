/* A COBOL unit's narrow loads from inside a record: each equals C's load of
   the same bytes, sign- or zero-extended. */
#include <stdio.h>
#include <string.h>

unsigned char rec[8] = {0x10, 0x20, 0x30, 0xF1, 0x40, 0x85, 0xC3, 0x7F};
int r8, r16;
unsigned u8, u16;
void pass(void);

int main(void) {
  pass();
  short h;
  unsigned short uh;
  memcpy(&h, rec + 5, 2);
  memcpy(&uh, rec + 5, 2);
  const long want[4] = {(signed char)rec[3], h, rec[3], uh};
  const long got[4] = {r8, r16, (long)u8, (long)u16};
  int bad = 0;
  for (int i = 0; i < 4; ++i) {
    printf("%d: %ld\n", i, got[i]);
    if (got[i] != want[i]) {
      printf("MISMATCH load %d: C gives %ld\n", i, want[i]);
      bad = 1;
    }
  }
  return bad;
}
