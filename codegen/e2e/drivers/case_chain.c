/* Select statements against C switch statements, the selector passed as a
   parameter and swept over -5..25. */
#include <stdio.h>

/* Each generated routine is paired by index with its C twin, and both get the same selector; the
   generated one answers through r, the twin by its return value. */
int r;
void sw1(int x);
void sw2(int x);
void sw3(int x);
void sw4(int x);

static int c1(int v) {
  switch (v) {
  case 1: case 2: case 3: return 100;
  case 4: return 200;
  default: return v >= 10 && v <= 20 ? 300 : 400;
  }
}
static int c2(int v) {
  switch (v) {
  case 1: case 2: case 3: return 100;
  case 4: return 200;
  default: return v >= 10 && v <= 20 ? 300 : -1;
  }
}
static int c3(int v) { return (void)v, 400; }
static int c4(int v) {
  switch (v) {
  case 5: return -1;
  case 6: return 600;
  default: return 700;
  }
}

int main(void) {
  void (*gen[4])(int) = {sw1, sw2, sw3, sw4};
  int (*twin[4])(int) = {c1, c2, c3, c4};
  int bad = 0;
  for (int k = 0; k < 4; ++k)
    for (int v = -5; v <= 25; ++v) {
      /* The reset keeps a result from carrying over to the next call. A routine that stores
         nothing leaves -1, which c2 gives for 9 and c4 for 5. */
      r = -1;
      gen[k](v);
      printf("sw%d(%d) = %d\n", k + 1, v, r);
      if (r != twin[k](v)) {
        printf("MISMATCH sw%d(%d): C gives %d\n", k + 1, v, twin[k](v));
        bad = 1;
      }
    }
  return bad;
}
