/* As calls_through_pointers.c, the unit at level 3. */
#include "calls_through_pointers.c"
