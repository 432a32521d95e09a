/* The C twin of the narrow-counter induction corpus is written by its generator. */
#include "twin.h"
