/* The C twin of the pressure corpus is written by its generator. */
#include "twin.h"
