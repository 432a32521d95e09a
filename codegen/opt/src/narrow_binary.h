// Narrowing of binary integer operations on converted operands.
#pragma once

#include "il/il.h"

// The node computed in its operands' own width (a conversion back over it
// for a value), or null when nothing applies.
IlNode *opt_narrow_binary(IlNode *node);

// An add-immediate of a conversion done in the converted value's width, the
// conversion put over it; null when nothing applies.
IlNode *opt_narrow_add_immediate(IlNode *node);

// A narrowing conversion of an add-immediate, negation or bitwise not of a
// widened value: the operation takes the value's width (the node itself, or
// the operation when the conversion became empty); null when nothing applies.
IlNode *opt_narrow_under_conversion(IlNode *node);
