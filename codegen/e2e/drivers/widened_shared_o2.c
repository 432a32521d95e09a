/* The shared widenings corpus at back-end level -I 2. */
#include "widened_shared.c"
