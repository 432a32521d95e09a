/* The 64-bit parameter corpus at back-end level -I 2. */
#include "twin.h"

#include "params64.c"
