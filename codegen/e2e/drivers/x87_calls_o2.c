/* The x87 calls corpus at another level: the same callees and loops in C. */
#include "x87_calls.c"
