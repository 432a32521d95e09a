/* The C twin of the run-time unrolling corpus is written by its generator. */
#include "twin.h"
