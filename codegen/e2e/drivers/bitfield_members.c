/* Bit fields in items with members against byte-level mask arithmetic. */
#include "twin.h"

#include "bitfield_check.h"
