/* __memcpy of every shape against the C library. */
#include "twin.h"
#include "memcpy_shapes_check.h"
