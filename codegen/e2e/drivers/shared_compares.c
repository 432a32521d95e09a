/* The C twin of the shared-compare corpus is written by its generator. */
#include "twin.h"
