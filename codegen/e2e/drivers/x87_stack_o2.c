/* The variables, then the C twin from the generator ("twin.h"), then the checks. */
#include "x87_stack_check.h"
