/* The C twin of the narrow operations corpus is written by its generator. */
#include "twin.h"
