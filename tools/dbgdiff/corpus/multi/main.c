/* The multi-file program's first unit: main, a global the other units read
   and a file-scope static whose name the other units use for their own. */
#include "multi.h"

#include <stdio.h>

int gcount = 3;
static int hidden = 100;
static const char *where = "main";
/* shape.c's global of this name is the one the third unit sees. */
static int shade = 1;

int main(void) {
  int total = table_sum();
  total += shape_area(2, 3);
  total += ops[2](gcount, hidden);
  printf("%s %d %d\n", where, total, shade);
  return 0;
}
