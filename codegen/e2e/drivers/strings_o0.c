/* String built-ins against the C library. */
/* The procedures over the unit's constant strings, and the constants. */
#include "twin.h"

#include "strings_check.h"
