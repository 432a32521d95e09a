/* The C twin of the loop clean-up corpus is written by its generator. */
#include "twin.h"
