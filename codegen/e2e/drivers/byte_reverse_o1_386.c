/* Byte reversal against the compiler's bswap. */
#include "byte_reverse_check.h"
