/* Counts the calls of the run time's copy routines "_p6memcpy" and
   "_p6memmove" (the link wraps them: run_corpus.sh) and of the routine
   pointers "_pfmemcpy" and "_pfmemmove" (pointed here at start, on to the
   run time's). Included after the shapes check header, the driver defines
   ROUTINE_CALLS as the count it expects (an expression of that header's
   `checks`; -1: some), judged at exit. */
#include <stdio.h>
#include <string.h>

static int routine_calls;

#define REG3 __attribute__((regparm(3)))
typedef void *(REG3 *CopyRoutine)(void *, const void *, size_t);
extern CopyRoutine _pfmemcpy, _pfmemmove;
void *REG3 __real__p6memcpy(void *d, const void *s, size_t len);
void *REG3 __real__p6memmove(void *d, const void *s, size_t len);
static CopyRoutine their_copy, their_move;

void *REG3 __wrap__p6memcpy(void *d, const void *s, size_t len) {
  ++routine_calls;
  return __real__p6memcpy(d, s, len);
}
void *REG3 __wrap__p6memmove(void *d, const void *s, size_t len) {
  ++routine_calls;
  return __real__p6memmove(d, s, len);
}
static void *REG3 counted_copy(void *d, const void *s, size_t len) {
  ++routine_calls;
  return their_copy(d, s, len);
}
static void *REG3 counted_move(void *d, const void *s, size_t len) {
  ++routine_calls;
  return their_move(d, s, len);
}

__attribute__((constructor)) static void count_routine_calls(void) {
  their_copy = _pfmemcpy;
  their_move = _pfmemmove;
  _pfmemcpy = counted_copy;
  _pfmemmove = counted_move;
}

__attribute__((destructor)) static void judge_routine_calls(void) {
  if ((ROUTINE_CALLS) < 0 ? routine_calls == 0 : routine_calls != (ROUTINE_CALLS))
    printf("MISMATCH %d calls of the copy routines, not %d\n", routine_calls, (ROUTINE_CALLS));
  else
    printf("%d calls of the copy routines\n", routine_calls);
}
