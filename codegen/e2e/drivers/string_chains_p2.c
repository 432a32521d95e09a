/* Chained string copies and concatenations against the C library. */
#define WIDE 1
#include "string_chains_check.h"
