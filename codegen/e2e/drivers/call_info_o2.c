/* The call information corpus at back-end level -I 2. */
#include "call_info.c"
