/* The C twin of the counter-pair induction corpus is written by its generator. */
#include "twin.h"
