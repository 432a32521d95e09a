/* Folded minimum, maximum and one-piece concatenation against C. */
#include "minmax_fold_check.h"
