/* The object pointer is handed over in edx (a regparm call puts its second
   argument there); clobber changes edx before the procedures ask for the
   pointer again. */
#include <stdio.h>

struct object {
  int a;
  int b;
};

int r, t1, i;
static int clobbers;

void clobber(void) {
  ++clobbers;
  __asm__ volatile("movl $0x5a5a5a5a, %%edx" ::: "edx");
}

#define METHOD(name) __attribute__((regparm(2))) void name(int unused, struct object *self)
METHOD(op_sum);
METHOD(op_put);
METHOD(op_twice);

#include "expect_value.h"

int main(void) {
  struct object o = {17, 25}, p = {-4, 1000};
  op_sum(0, &o);
  check("op_sum(o)", r, 42);
  op_sum(0, &p);
  check("op_sum(p)", r, 996);
  r = 11;
  op_put(0, &o);
  check("op_put(o).b", o.b, 33);
  check("op_put(o).a", o.a, 17);
  op_twice(0, &p);
  check("op_twice(p)", r, -4 + 5 * 1000);
  check("op_twice(p) i", i, 5);
  check("clobbers", clobbers, 1 + 1 + 1 + 5);
  return bad;
}
