/* Faults by mode: null (write through a null pointer), divide (integer
   divide by zero), overflow (the quotient of INT_MIN / -1), ud2 (invalid
   instruction), int3 (its own breakpoint), abort (abort ()), handled (the
   null write, taken by a SIGSEGV handler of its own, which ends the program
   with 7), read (a read through a null pointer), bus (a read of a mapped page
   past its file's end). */
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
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

/* A page of a file mapped, then the file cut to nothing: the read of the
   page cannot be served. */
void fault_bus(void) {
  FILE *file = tmpfile();
  volatile int *page;
  if (file == NULL || ftruncate(fileno(file), 4096) != 0)
    exit(3);
  page = mmap(NULL, 4096, PROT_READ, MAP_SHARED, fileno(file), 0);
  if (page == MAP_FAILED || ftruncate(fileno(file), 0) != 0)
    exit(4);
  sink = *page;
}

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
  else if (strcmp(mode, "bus") == 0)
    fault_bus();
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
