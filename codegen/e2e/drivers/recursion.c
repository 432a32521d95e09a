/* Twenty levels of rec(), each with its own 1,000-byte frame array. */
#include <stdio.h>

int depth, total;
void rec(void);

int main(void) {
  rec();
  int twin = 0;
  for (int level = 1; level <= 20; ++level)
    for (int j = 0; j < 250; ++j)
      twin += j + level;
  printf("depth %d total %d\n", depth, total);
  if (depth != 20 || total != twin) {
    printf("MISMATCH: C gives total %d\n", twin);
    return 1;
  }
  return 0;
}
