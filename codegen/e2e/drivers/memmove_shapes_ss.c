/* __memmove of every shape against the C library. */
#include "twin.h"
#include "memmove_shapes_check.h"
