/* Division, remainder and modulus against C. */
#include "twin.h"

#include "division_check.h"
