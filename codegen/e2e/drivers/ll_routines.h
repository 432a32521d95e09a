/* The 64-bit run-time routines that generated code calls on targets S and
   L: both operands on the stack, the first operand's low word first; the
   result in edx:eax. Division by 0 and INT64_MIN / -1 are the caller's
   concern, as in C. */
#include <stdint.h>

uint64_t __multi64(uint64_t a, uint64_t b) { return a * b; }
int64_t __divi64(int64_t a, int64_t b) { return a / b; }
int64_t __modi64(int64_t a, int64_t b) { return a % b; }
uint64_t __divu64(uint64_t a, uint64_t b) { return a / b; }
uint64_t __modu64(uint64_t a, uint64_t b) { return a % b; }
