#include "fminmax_check.h"
