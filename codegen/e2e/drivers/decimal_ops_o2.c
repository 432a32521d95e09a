/* The decimal corpus at back-end level -I 2. */
#include "decimal_ops.c"
