// Services the expression rules share: value-range and sharing tests,
// operand chains, negation and integer constant folding.
#pragma once

#include <cstdint>

struct IlNode;
struct IlBlock;

// Value facts.
// Whether the top `k` bits of the node's value, within its size, are known zero.
bool il_high_bits_zero(const IlNode *node, int k);
// Whether the value is 0 or 1.
bool il_is_boolean_valued(const IlNode *node);
// True when the node may trap (floating, indirect load or store, call, a
// division by a non-constant or zero); with `deep`, also when a node below may.
bool opt_tree_may_trap(const IlNode *node, bool deep);
// Whether the 64-bit value fits the node's size (`kind` 6: an 8-byte value
// must not be negative); signed when the node is of type 5 or `is_signed`.
bool value_fits_size(int32_t low, int32_t high, int kind, const IlNode *node, bool is_signed);
// Whether an integer expression may be evaluated in the target's size.
bool expr_narrowable(const IlNode *target, const IlNode *expr, bool flag);
// The nearest evaluate-and-discard parent (IL 52) whose operand is `node`.
IlNode *discard_parent(const IlNode *node);

// Sharing and narrowing tests (they read the Walk's parent stack and per-block lists).
bool opt_shared_node_ok(IlNode *node);
bool opt_may_drop_conversion(IlNode *conversion, IlNode *parent, int index);
void opt_note_shared_conversion(IlNode *conversion);
bool opt_narrow_use_ok(IlNode *value, IlNode *parent, int limit);

// Shared subtree placement: before `node` is deleted or rewritten, what must
// still be evaluated before `statement` is spilled into statements there
// (null statement: the Walk's current one).
void opt_place_shared_subtrees(IlNode *node, IlNode *statement, IlBlock *block);
// The same, leaving the subtree `keep` (which lives on) alone.
void opt_place_shared_except(IlNode *node, const IlNode *keep, IlNode *statement, IlBlock *block);
// Inserts before `statement` an evaluate statement of `tree` (a copy for a store).
IlNode *opt_spill_tree(IlNode *tree, IlNode *statement, IlBlock *block);
bool opt_tree_has_side_effect(const IlNode *node);
bool opt_call_has_effects(const IlNode *call);

// Negation and chains.
// The negation of a tree; consumes the caller's use of `node`.
IlNode *opt_negate_tree(IlNode *node);
// Exchanges the lowest leaf of a chain with the owner's operand `slot` (0 or 1).
void opt_rotate_chain(IlNode *chain, IlNode *owner, int slot);

struct OperandEntry {
  IlNode *leaf;
  IlNode *holder;  // chain node that holds the leaf
  uint16_t index;  // 0 or 1 in the holder
  uint8_t through; // a conversion was looked through
  uint8_t kind;    // 0 call, 1 other, 2 indirect load, 3 load, 4 address, 5 constant
};
int opnd_chain_collect(OperandEntry **array, IlNode *node, int depth, bool force);
void opnd_chain_sort_canonical(OperandEntry *array, int count);
OperandEntry *opnd_chain_reorder(IlNode *node, int *count);
void opnd_chain_free();

// Integer constant folding. The result is the 64-bit value; false when the
// fold is refused (the node stays for run time).
bool opt_fold_int_binary(IlNode *node, int64_t *result);
// Whether the node's arithmetic carries an overflow check of its own.
bool opt_overflow_check_applies(const IlNode *n);
bool opt_fold_int_unary(IlNode *node, int64_t *result);
bool opt_const_outside_int32(int32_t low, int32_t high);
bool opt_const_shift_fits(const IlNode *node, int32_t count);
