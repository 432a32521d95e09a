/* The C twin of the induction-variable corpus is written by its generator. */
#include "twin.h"
