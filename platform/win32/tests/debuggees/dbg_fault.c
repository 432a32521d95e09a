/* Faults by mode: null (write through a null pointer), divide (integer
   divide by zero), overflow (the quotient of INT_MIN / -1), ud2 (invalid
   instruction), int3 (its own breakpoint), abort (abort ()), handled (the
   null write, taken by a SIGSEGV handler of its own, which ends the program
   with 7), read (a read through a null pointer). */
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

volatile int zero;
volatile int minus_one = -1;
volatile int smallest = -2147483647 - 1;
volatile int *volatile null_pointer;
volatile int sink;

void fault_null(void) { *null_pointer = 1; }

void fault_read(void) { sink = *null_pointer; }

int fault_divide(void) { return 100 / zero; }

int fault_overflow(void) { return smallest / minus_one; }

void fault_ud2(void) { __asm__ volatile("ud2"); }

void fault_int3(void) { __asm__ volatile("int3"); }

static void on_segv(int signal) {
  static const char text[] = "handled\n";
  (void)signal;
  write(1, text, sizeof text - 1);
  _exit(7);
}

int main(int argc, char **argv) {
  const char *mode = argc > 1 ? argv[1] : "";
  setvbuf(stdout, NULL, _IONBF, 0);
  if (strcmp(mode, "null") == 0)
    fault_null();
  else if (strcmp(mode, "read") == 0)
    fault_read();
  else if (strcmp(mode, "divide") == 0)
    fault_divide();
  else if (strcmp(mode, "overflow") == 0)
    fault_overflow();
  else if (strcmp(mode, "ud2") == 0)
    fault_ud2();
  else if (strcmp(mode, "int3") == 0)
    fault_int3();
  else if (strcmp(mode, "abort") == 0)
    abort();
  else if (strcmp(mode, "handled") == 0) {
    signal(SIGSEGV, on_segv);
    fault_null();
  } else
    return 2;
  printf("after %s\n", mode);
  return 0;
}
