/* Faults by mode: null (write through a null pointer), divide (integer
   divide by zero), ud2 (invalid instruction), int3 (its own breakpoint). */
#include <stdio.h>
#include <string.h>

volatile int zero;
volatile int *volatile null_pointer;

void fault_null(void) { *null_pointer = 1; }

int fault_divide(void) { return 100 / zero; }

void fault_ud2(void) { __asm__ volatile("ud2"); }

void fault_int3(void) { __asm__ volatile("int3"); }

int main(int argc, char **argv) {
  const char *mode = argc > 1 ? argv[1] : "";
  if (strcmp(mode, "null") == 0)
    fault_null();
  else if (strcmp(mode, "divide") == 0)
    fault_divide();
  else if (strcmp(mode, "ud2") == 0)
    fault_ud2();
  else if (strcmp(mode, "int3") == 0)
    fault_int3();
  else
    return 2;
  printf("after %s\n", mode);
  return 0;
}
