/* The 8-byte alignment corpus at back-end level -I 1; the procedures are
   declared in "twin.h". */
#include "align8.c"
