/* The 64-bit arithmetic built-ins against their definitions. */
#include "builtin_arith8_check.h"
