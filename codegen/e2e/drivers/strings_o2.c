/* String built-ins against the C library. */
#include "strings_check.h"
