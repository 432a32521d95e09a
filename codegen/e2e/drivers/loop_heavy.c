/* The C twin of the loop-heavy corpus is written by its generator. */
#include "twin.h"
