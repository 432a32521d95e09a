/* Built-ins over 16-bit units against reference loops. */
/* The procedures over the unit's constant strings, and the constants. */
typedef unsigned short u16;
#include "twin.h"
#include "wide_check.h"
