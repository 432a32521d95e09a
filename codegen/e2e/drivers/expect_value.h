/* One printed result and its comparison with the value C gives; `bad`
   becomes the program's exit status. */
#include <stdio.h>

static int bad = 0;

static void check(const char *what, long long got, long long want) {
  printf("%s = %lld\n", what, got);
  if (got != want) {
    printf("MISMATCH %s: want %lld\n", what, want);
    bad = 1;
  }
}
