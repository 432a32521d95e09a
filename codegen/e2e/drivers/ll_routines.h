/* The 64-bit run-time routines that generated code calls on targets S and
   L: both operands on the stack, the first operand's low word first; the
   result in edx:eax. Division by 0 and INT64_MIN / -1 are the caller's
   concern, as in C. The unsigned conversion to floating point takes its
   words in eax and edx and answers in st(0); 2^63 as a float takes unsigned
   values below 2^63 before they are converted back. */
#include <stdint.h>

uint64_t __multi64(uint64_t a, uint64_t b) { return a * b; }
int64_t __divi64(int64_t a, int64_t b) { return a / b; }
int64_t __modi64(int64_t a, int64_t b) { return a % b; }
uint64_t __divu64(uint64_t a, uint64_t b) { return a / b; }
uint64_t __modu64(uint64_t a, uint64_t b) { return a % b; }

long double __attribute__((regparm(2))) __u64toflt(uint32_t low, uint32_t high) {
  return (long double)(((uint64_t)high << 32) | low);
}
const float _f2to63 = 9223372036854775808.0f;
