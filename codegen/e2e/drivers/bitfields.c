/* Bit fields against byte-level mask arithmetic: a load is the field's bits
   sign- or zero-extended; a store changes the field's bits and no other. */
#include "twin.h"

#include "bitfield_check.h"
