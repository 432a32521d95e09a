/* The corpus of scales, 64-bit conversions and raised exceptions at back-end level -I 1. */
#include "decimal_more.c"
