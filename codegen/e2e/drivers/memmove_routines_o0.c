/* __memmove of every shape on target O against the C library: every move
   calls the run time's routine, but at level 3 (-I 2) those of 1 to 8 bytes,
   which move in line. Half the checks run the 41 procedures of known counts,
   equally often each. */
#include "twin.h"
#include "memmove_shapes_check.h"
#define ROUTINE_CALLS (UNIT_LEVEL < 2 ? checks : checks - 8 * (checks / 2 / 41))
#include "move_routines.h"
