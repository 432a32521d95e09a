// IL tree and statement utilities shared by the transforms and the optimizer.
#pragma once

#include <cstdint>

struct IlNode;
struct IlSymbol;

// The first real statement after `statement`, or null.
IlNode *il_next_real_stmt(IlNode *statement);
// The first statement from `first` on whose tree contains `node`; with
// `prune`, statements whose height is neither 0 nor above the node's are passed over.
IlNode *il_find_tree_containing(IlNode *first, IlNode *node, bool prune);
// Makes operand 1 of `node` (a condition) an explicit comparison with zero.
IlNode *il_explicit_zero_compare(IlNode *node);
// equal(zero, x) with counts 1, the floating zero taken from the pool.
IlNode *il_compare_with_zero(IlNode *x);
// Brings an integer constant's words to what its size and type give.
void il_normalize_constant(IlNode *node);
