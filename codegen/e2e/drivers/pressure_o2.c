/* The register-pressure corpus at back-end level -I 2; the checks come from
   "twin.h". */
#include "pressure.c"
