/* As const_products.c, the unit for processor value 1. */
#include "const_products.c"
