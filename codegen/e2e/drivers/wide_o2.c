/* Built-ins over 16-bit units against reference loops. */
#include "wide_check.h"
