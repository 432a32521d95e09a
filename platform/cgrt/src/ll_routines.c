/* The 64-bit routines that generated code calls on the ELF target: both
   operands on the stack, the first operand's low word first; the result in
   edx:eax. Division by 0 and INT64_MIN / -1 are the caller's concern, as in
   C. */
#include <stdint.h>

uint64_t __multi64(uint64_t a, uint64_t b) { return a * b; }
int64_t __divi64(int64_t a, int64_t b) { return a / b; }
int64_t __modi64(int64_t a, int64_t b) { return a % b; }
uint64_t __divu64(uint64_t a, uint64_t b) { return a / b; }
uint64_t __modu64(uint64_t a, uint64_t b) { return a % b; }

/* Division whose remainder is never negative. */
int64_t _DIV8(int64_t a, int64_t b) {
  int64_t q = a / b, m = a % b;
  return m < 0 ? q + (b < 0 ? 1 : -1) : q;
}
int64_t _MOD8(int64_t a, int64_t b) {
  int64_t m = a % b;
  return m < 0 ? (int64_t)((uint64_t)m + (b < 0 ? -(uint64_t)b : (uint64_t)b)) : m;
}

/* The unsigned conversion to floating point takes its words in eax and edx
   and answers in st(0); generated code compares with 2^63 as a float and
   converts values from there on itself. */
long double __attribute__((regparm(2))) __u64toflt(uint32_t low, uint32_t high) {
  return (long double)(((uint64_t)high << 32) | low);
}
const float _f2to63 = 9223372036854775808.0f;

/* Leading and trailing zero bits, all of them for 0; the trailing counts
   take their argument in registers (eax, edx). */
#define REG3 __attribute__((regparm(3)))
int _p5cntlz4(uint32_t v) { return v == 0 ? 32 : __builtin_clz(v); }
int _p5cntlz8(uint64_t v) { return v == 0 ? 64 : __builtin_clzll(v); }
int REG3 _p5cnttz4(uint32_t v) { return v == 0 ? 32 : __builtin_ctz(v); }
int REG3 _p5cnttz8(uint64_t v) { return v == 0 ? 64 : __builtin_ctzll(v); }
int REG3 _p6cnttz8(uint64_t v) { return v == 0 ? 64 : __builtin_ctzll(v); }
