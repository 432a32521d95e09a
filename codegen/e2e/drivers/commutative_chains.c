/* The C twin of the commutative-chain corpus is written by its generator. */
#include "twin.h"
