/* The C twin of the branch selection corpus is written by its generator. */
#include "twin.h"
