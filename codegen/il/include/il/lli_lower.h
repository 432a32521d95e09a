// Lowering of 64-bit integer values into pairs of 32-bit words.
#pragma once

struct IlBlock;
struct IlNode;

// A lowered value: `low` stands for the whole value or its low word; `high`
// is the high word (null for a value that is not 64 bits). For a statement a
// non-null `high` is a second statement that follows `low`.
struct LliPair {
  IlNode *low;
  IlNode *high;
};

// True for a 64-bit integer value, or the low word of a pair.
bool lli_is_wide(const IlNode *node);
// Lowers one node; its operands first.
LliPair lli_lower(IlNode *node);
// Lowers the statements of a block; true when a chain put in ends with a
// label.
bool lli_lower_block(IlBlock *block);
// Lowers every block of a procedure, splitting blocks at the new labels.
void pass_transform_lli(IlBlock *first);
// Applies the built-in simplifiers to the calls in the procedure's trees.
void lli_simplify_calls(IlBlock *first);
