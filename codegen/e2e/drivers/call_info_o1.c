/* The call information corpus at back-end level -I 1. */
#include "call_info.c"
