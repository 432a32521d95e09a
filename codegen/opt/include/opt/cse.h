// Common-subexpression elimination inside basic blocks, and the tree
// adjustments made before instruction selection.
#pragma once

struct IlBlock;
struct IlNode;

// Replaces, inside one block, values computed earlier in the block by
// references to the earlier nodes; forwards stored values to later loads.
void cse_block(IlBlock *block);

// Level-3 tree adjustments (after the last Walk).
void opt_order_register_stores(IlBlock *block);
void opt_adjust_tree(IlNode *node, IlNode *parent, IlBlock *block);
// Per block: loads of a register variable with no definition between them
// become one shared node whose counts are the sum of the merged ones.
void opt_merge_register_values(IlBlock *first);
// Two conditional branches answered by one compare: when the branch before
// `branch` (adjacent, or the one way into the label that starts `block`)
// tests a condition of the same operands, `branch`'s condition gets
// NODE_SHARED_COMPARE and the number of the earlier condition's compare.
void opt_share_branch_compare(IlNode *branch, IlBlock *block);
// Starts a pass of the tree adjustments: the jumps to each label are counted
// afresh.
void opt_shared_compares_begin();
// Whether the conditions of branches `a` and `b` (`b` the earlier) test the
// same operands, one of them reversed when they are exchanged.
bool opt_conditions_match(IlNode *a, IlNode *b, bool adjacent);
// Whether operands x and y have one value; with a statement, loads of one
// place that nothing between the statement and y's changes are equal too.
bool opt_values_equal_here(IlNode *x, IlNode *y, IlNode *statement);
// Replaces references to parameters that have a holding temporary by it.
void pass_adjust_trees(IlBlock *first);

// Puts cse_block into the optimizer's phase table.
void cse_install();
// Puts the tree adjustments and Adjust Trees into the phase table.
void adjust_trees_install();
