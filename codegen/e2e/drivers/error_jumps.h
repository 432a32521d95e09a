/* Error routines that never return jump back to run() with their number.
   run() answers 0 when the procedure ran to its end (adding one to
   `passed`), the number an error routine jumped with (`passed` untouched),
   or -1 when `passed` says otherwise. */
#include <setjmp.h>

extern int passed;
static jmp_buf back;

static int run(void (*procedure)(void)) {
  int before = passed;
  int failed = setjmp(back);
  if (failed == 0) {
    procedure();
    return passed == before + 1 ? 0 : -1;
  }
  return passed == before ? failed : -1;
}
