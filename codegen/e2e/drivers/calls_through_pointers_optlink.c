/* As calls_through_pointers.c, the routines taking their arguments in eax
   and edx. */
#define LINKAGE __attribute__((regparm(2)))
#include "calls_through_pointers.c"
