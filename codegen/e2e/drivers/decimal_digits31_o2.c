/* The 31-digit packed values at back-end level -I 2. */
#include "twin.h"

#include "decimal_digits31.c"
