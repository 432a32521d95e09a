/* The copy routines that targets O and W call: "_p6memcpy" and "_p6memmove"
   (instruction sets with fucomi), and the routine pointers "_pfmemcpy" and
   "_pfmemmove" set to the copy that suits the processor. All take the
   destination, source and count in eax, edx and ecx and give the
   destination back in eax. */
#include <stddef.h>
#include <string.h>

#define REG3 __attribute__((regparm(3)))

void *REG3 _p6memcpy(void *d, const void *s, size_t len) { return memcpy(d, s, len); }
void *REG3 _p6memmove(void *d, const void *s, size_t len) { return memmove(d, s, len); }
void *(REG3 *_pfmemcpy)(void *, const void *, size_t) = _p6memcpy;
void *(REG3 *_pfmemmove)(void *, const void *, size_t) = _p6memmove;
