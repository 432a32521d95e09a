/* __memcpy of every shape on target O against the C library: below level
   3 every copy calls the run time's routine but the one of no bytes whose
   value is not used, which is gone; at level 3 (-I 2) the copies the
   processor moves in line do not, the run-time counts still do. */
#include "twin.h"
#include "memcpy_shapes_check.h"
#define ROUTINE_CALLS (UNIT_LEVEL < 2 ? checks - 1 : -1)
#include "move_routines.h"
