/* The C twin of the loop-register corpus is written by its generator. */
#include "twin.h"
