/* The C twin of the narrow read-modify-write corpus is written by its generator. */
#include "twin.h"
