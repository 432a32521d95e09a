/* Runs the shared check with its q < p forms of MIN and MAX; the macro must be defined before the
   include, which tests it. */
#define WITH_FUCOMI 1
#include "fminmax_check.h"
