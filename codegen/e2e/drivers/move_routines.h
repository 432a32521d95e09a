/* The run time's copy routines that targets O and W call: "_p6memcpy" and
   "_p6memmove" (instruction sets with fucomi), and the routine pointers
   "_pfmemcpy" and "_pfmemmove" set to the copy that suits the processor;
   all take the destination, source and count in eax, edx and ecx and give
   the destination back in eax. Each counts its calls; included after the
   shapes check header, the driver defines ROUTINE_CALLS as the count it
   expects (an expression of that header's `checks`; -1: some), judged at
   exit. */
#include <stdio.h>
#include <string.h>

static int routine_calls;

#define REG3 __attribute__((regparm(3)))
static void *REG3 counted_copy(void *d, const void *s, size_t len) {
  ++routine_calls;
  return memcpy(d, s, len);
}
static void *REG3 counted_move(void *d, const void *s, size_t len) {
  ++routine_calls;
  return memmove(d, s, len);
}
void *REG3 _p6memcpy(void *d, const void *s, size_t len) { return counted_copy(d, s, len); }
void *REG3 _p6memmove(void *d, const void *s, size_t len) { return counted_move(d, s, len); }
void *(REG3 *_pfmemcpy)(void *, const void *, size_t) = counted_copy;
void *(REG3 *_pfmemmove)(void *, const void *, size_t) = counted_move;

__attribute__((destructor)) static void judge_routine_calls(void) {
  if ((ROUTINE_CALLS) < 0 ? routine_calls == 0 : routine_calls != (ROUTINE_CALLS))
    printf("MISMATCH %d calls of the copy routines, not %d\n", routine_calls, (ROUTINE_CALLS));
  else
    printf("%d calls of the copy routines\n", routine_calls);
}
