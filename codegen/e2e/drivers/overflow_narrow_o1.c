/* The checked narrow operations at back-end level -I 1; the procedures are
   declared in "twin.h". */
#include "overflow_narrow.c"
