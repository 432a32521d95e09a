/* The decimal corpus at back-end level -I 1. */
#include "decimal_ops.c"
