/* The 64-bit corpus at back-end level -I 2. */
#include "int64.c"
