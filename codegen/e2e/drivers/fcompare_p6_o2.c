#include "fcompare_check.h"
