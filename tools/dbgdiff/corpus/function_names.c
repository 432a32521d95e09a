/* A function's name as the program reads it: __func__ and its kin are
   static locals of the function, listed among its locals. */
#include <stdio.h>

static int report(int depth) {
  const char *own = __func__;
  printf("%s %s %d\n", own, __PRETTY_FUNCTION__, depth);
  return depth;
}

static int nested(int n) {
  static int calls;
  ++calls;
  puts(__FUNCTION__);
  return report(n + calls);
}

int main(void) { return nested(1) != 2; }
