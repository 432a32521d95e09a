/* The 64-bit operations corpus at back-end level -I 2. */
#include "int64_ops.c"
