/* The 64-bit bit built-ins against their definitions. */
#include "builtin_bits8_check.h"
