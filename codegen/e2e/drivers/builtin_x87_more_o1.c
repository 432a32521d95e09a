#include "builtin_x87_more_check.h"
