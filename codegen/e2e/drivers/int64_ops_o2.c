/* The 64-bit operations corpus at back-end level -I 2, with its constants
   table in "twin.h". */
#include "int64_ops.c"
