/* Select statements against C switch statements, the selector swept over
   -5..25. */
#include <stdio.h>

unsigned x;
int r;
void sw1(void);
void sw2(void);
void sw3(void);
void sw4(void);

static int c1(unsigned v) {
  switch (v) {
  case 1: case 2: case 3: return 100;
  case 4: return 200;
  default: return v >= 10 && v <= 20 ? 300 : 400;
  }
}
static int c2(unsigned v) {
  switch (v) {
  case 1: case 2: case 3: return 100;
  case 4: return 200;
  default: return v >= 10 && v <= 20 ? 300 : -1;
  }
}
static int c3(unsigned v) { return (void)v, 400; }
static int c4(unsigned v) {
  switch (v) {
  case 5: return -1;
  case 6: return 600;
  default: return 700;
  }
}

int main(void) {
  void (*gen[4])(void) = {sw1, sw2, sw3, sw4};
  int (*twin[4])(unsigned) = {c1, c2, c3, c4};
  int bad = 0;
  for (int k = 0; k < 4; ++k)
    for (int v = -5; v <= 25; ++v) {
      x = (unsigned)v;
      r = -1;
      gen[k]();
      printf("sw%d(%d) = %d\n", k + 1, v, r);
      if (r != twin[k](x)) {
        printf("MISMATCH sw%d(%d): C gives %d\n", k + 1, v, twin[k](x));
        bad = 1;
      }
    }
  return bad;
}
