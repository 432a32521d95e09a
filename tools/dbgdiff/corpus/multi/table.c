/* The multi-file program's tables: arrays of structures, a structure that
   points into them, a character array and a table of function pointers. */
#include "multi.h"

struct item items[3] = {{1, "bolt", 0.5}, {2, "nut", 0.25}, {3, "gear", 2.0}};
struct config gconf = {2, "default", &items[1]};
char title[16] = "multi-unit";
static int hidden = 200;

int op_add(int a, int b) { return a + b; }
int op_sub(int a, int b) { return a - b; }
int op_mul(int a, int b) { return a * b; }

op_fn ops[3] = {op_add, op_sub, op_mul};

int table_sum(void) {
  int sum = hidden;
  for (int i = 0; i < 3; ++i)
    sum = ops[0](sum, items[i].id);
  return sum;
}
