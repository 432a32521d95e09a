/* grab() allocates n bytes, then 100 more, on its own stack; the second block
   lies 104 bytes below the first, the first keeps what was written into it,
   and the caller's frame is intact after every return. */
#include <stdint.h>
#include <stdio.h>

int n;
extern char *pa, *qa;
extern int total;
void grab(void);

int main(void) {
  static const int ns[] = {0, 4, 100, 4096, 20000};
  volatile int guard = 0x5a5a5a5a;
  int bad = 0;
  for (int round = 0; round < 3; ++round)
    for (int k = 0; k < 5; ++k) {
      n = ns[k];
      grab();
      int twin = 0;
      for (int j = 0; 4 * j < n; ++j)
        twin += j;
      long gap = (long)(pa - qa);
      if (round == 0)
        printf("n=%d total=%d gap=%ld aligned=%d\n", n, total, gap, (int)((uintptr_t)pa % 4 == 0));
      if (total != twin || gap != 104 || guard != 0x5a5a5a5a) {
        printf("MISMATCH n=%d: total %d (C %d), gap %ld\n", n, total, twin, gap);
        bad = 1;
      }
    }
  return bad;
}
