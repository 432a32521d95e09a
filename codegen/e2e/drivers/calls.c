/* h3 is called from generated code: its outer calls must all see the same
   stack address, and the sums must be those of the same loop in C. */
#include <stdio.h>

int g = 40, total;
extern int i;
void caller(void);

static void *outer_address;
static int calls, outer_calls, moved;

int h3(int a, int b, int c) {
  ++calls;
  if (a == -7) {
    ++outer_calls;
    if (outer_address == 0)
      outer_address = &a;
    else if (outer_address != (void *)&a)
      moved = 1;
  }
  return a * 1000000 + b * 1000 + c;
}

int main(void) {
  int twin = 0;
  for (int k = 0; k < 1000; ++k)
    twin += -7 * 1000000 + g * 1000 + (k * 1000000 + 2 * 1000 + 3);
  caller();
  printf("calls %d, outer %d, total %d, loop counter %d\n", calls, outer_calls, total, i);
  int bad = 0;
  if (total != twin || calls != 2000 || outer_calls != 1000 || i != 1000) {
    printf("MISMATCH: C gives total %d\n", twin);
    bad = 1;
  }
  if (moved) {
    printf("MISMATCH: h3 saw its arguments at different stack addresses\n");
    bad = 1;
  }
  return bad;
}
