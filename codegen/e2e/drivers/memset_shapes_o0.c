/* __memset of every shape against the C library. */
#include "twin.h"
#include "memset_shapes_check.h"
