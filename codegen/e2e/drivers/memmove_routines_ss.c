/* __memmove of every shape on target O with a separate stack segment
   against the C library: string instructions move every count, no routine
   is called. */
#include "twin.h"
#include "memmove_shapes_check.h"
#define ROUTINE_CALLS 0
#include "move_routines.h"
