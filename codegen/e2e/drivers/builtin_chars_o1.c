/* The character comparison and concatenation built-ins against C. */
#include "builtin_chars_check.h"
