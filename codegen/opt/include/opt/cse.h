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
// Replaces references to parameters that have a holding temporary by it.
void pass_adjust_trees(IlBlock *first);

// Puts cse_block into the optimizer's phase table.
void cse_install();
// Puts the tree adjustments and Adjust Trees into the phase table.
void adjust_trees_install();
