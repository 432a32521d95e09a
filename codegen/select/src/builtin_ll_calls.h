// 64-bit operations done by run-time routines.
#pragma once

struct IlNode;

// The product as a call of the multiply routine.
void *ll_multiply_call(IlNode *call);
