/* The 64-bit corpus at back-end level -I 1. */
#include "int64.c"
