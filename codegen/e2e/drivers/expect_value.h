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

/* The same for a result at one input value, or at a pair of them. */
static void check_at(const char *what, int v, long long got, long long want) {
  char name[96];
  snprintf(name, sizeof name, "%s(%d)", what, v);
  check(name, got, want);
}

static void check_at2(const char *what, int v, int w, long long got, long long want) {
  char name[96];
  snprintf(name, sizeof name, "%s(%d,%d)", what, v, w);
  check(name, got, want);
}
