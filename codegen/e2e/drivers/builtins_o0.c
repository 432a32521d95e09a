/* Built-in memory and string calls against the C library. */
#include "builtins_check.h"
