/* The call information corpus at back-end level -I 2, its leaf in a section
   group of its own. */
#include "call_info.c"
