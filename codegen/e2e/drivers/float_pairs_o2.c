/* As float_pairs.c, the unit at level 3. */
#include "float_pairs.c"
