// 64-bit operations done by run-time routines.
#pragma once

#include <cstdint>

struct IlNode;
struct PseudoReg;

// The product as a call of the multiply routine.
void *ll_multiply_call(IlNode *call);
// A new register bound to `hw` holding the word `n`.
PseudoReg *ll_bound_copy(IlNode *n, uint8_t hw);
