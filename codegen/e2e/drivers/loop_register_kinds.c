/* The C twin of the loop-register kinds corpus is written by its generator. */
#include "twin.h"
