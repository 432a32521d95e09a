/* System built-ins against the C twin. */
#include "system_check.h"
