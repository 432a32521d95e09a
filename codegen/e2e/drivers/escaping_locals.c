/* Locals marked address-taken: where the address goes only into loads and
   stores of the local, calls cannot change it; where it is handed to a
   routine or left in a pointer, the routine's change must be seen. */
#include <stdio.h>

int r;
int *gp;
static int touches;

void touch(void) { ++touches; }
void set_to(int *p, int v) { *p = v; }
void bump(void) { *gp += 10; }

void el_direct(void);
void el_passed(void);
void el_stored(void);
void el_loop(void);

#include "expect_value.h"

int main(void) {
  el_direct();
  check("el_direct", r, 21);
  el_passed();
  check("el_passed", r, 5);
  el_stored();
  check("el_stored", r, 12);
  el_loop();
  check("el_loop", r, 45);
  check("touches", touches, 11);
  return bad;
}
