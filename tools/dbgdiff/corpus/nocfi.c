/* A callback called by a function without call-frame information
   (nocfi_apply.S), and a fault inside that function: the stack is walked to
   it and ends there. */
#include <stdio.h>
#include <string.h>

int apply(int (*fn)(int), int x);

static int twice(int x) {
  int y = x * 2;
  return y;
}

int main(int argc, char **argv) {
  int k = 17;
  int r = apply(argc > 1 && strcmp(argv[1], "crash") == 0 ? NULL : twice, k);
  printf("%d %d\n", r, k);
  return 0;
}
