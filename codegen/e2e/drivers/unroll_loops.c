/* The C twin of the unrolling corpus is written by its generator. */
#include "twin.h"
