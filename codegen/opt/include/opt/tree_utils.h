// IL tree and statement utilities shared by the transforms and the optimizer.
#pragma once

#include "il/il.h"

#include <cstddef>
#include <cstdint>
#include <vector>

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

// Statement navigation.
// The nearest real statement before `statement`, or null at the list's first.
IlNode *il_prev_real_stmt(IlNode *statement);
// The nearest earlier statement that is not transparent, from `statement`'s
// prev link on; on the list's first statement this is the list's last real one.
IlNode *il_prev_nontransparent(IlNode *statement);
// `statement` when real, else the first real statement after it, or null.
IlNode *il_skip_transparent(IlNode *statement);
// The first statement of the block `n` blocks after (n > 0) or before (n < 0)
// the block whose first statement is `statement`; null when the chain ends.
IlNode *il_nth_block_first_stmt(IlNode *statement, IlBlock *blocks, int n);

// A set of nodes by address: a walk may remember every node of a procedure.
// The set keeps one bit per possible address of a 2 KB span of memory, the
// spans in a table by address (open addressing). Nodes made one after
// another lie in the same span, so a walk that meets them in turn finds the
// span it used last and goes to the table about once a dozen nodes, and the
// table is a fraction of one slot a node: the walks of a long procedure no
// longer wait on a table larger than the cache at every node.
class IlNodeSet {
public:
  // False when `n` was there already.
  bool insert(const IlNode *n);
  bool contains(const IlNode *n) const;

private:
  static constexpr unsigned kSpanShift = 11;
  struct Span {
    uintptr_t key; // the span's number plus one; 0 for a free slot
    uint64_t bits[(size_t(1) << kSpanShift) / 8 / 64];
  };
  static uintptr_t key_of(const IlNode *n) {
    return (reinterpret_cast<uintptr_t>(n) >> kSpanShift) + 1;
  }
  static unsigned bit_of(const IlNode *n) {
    return static_cast<unsigned>(reinterpret_cast<uintptr_t>(n) >> 3) &
           ((1u << (kSpanShift - 3)) - 1);
  }
  size_t slot_of(uintptr_t key) const;
  void grow();

  std::vector<Span> spans_;
  size_t used_ = 0;
  size_t last_ = 0; // the slot of the span inserted into last
};

// A walk over trees that share operands enters a shared node (use count
// above one) the first time it is reached only. Short trees are entered
// again: that costs less than remembering them, and no more than a few
// nodes each time.
class IlSharedVisits {
public:
  static constexpr int kShortHeight = 3;
  static bool remembered(const IlNode *n) { return n->use_count > 1 && n->height >= kShortHeight; }
  // True when `n` is to be entered.
  bool enter(const IlNode *n) { return !remembered(n) || seen_.insert(n); }

private:
  IlNodeSet seen_;
};

// Asks for the memory a walk over a procedure's statements reads next: the
// statement after `statement` with its operands, and the one after that. A
// long procedure is far larger than the cache, so a walk would otherwise wait
// at each statement for each of its nodes in turn. Reads nothing that is not
// there.
inline void il_prefetch_ahead(const IlNode *statement) {
  const IlNode *next = statement->next;
  if (next == nullptr)
    return;
  __builtin_prefetch(next->next);
  for (int i = 0; i < next->operand_count && i < 2; ++i)
    __builtin_prefetch(next->operands[i]);
}

// Tree comparison, search and replacement.
bool il_trees_equal(const IlNode *a, const IlNode *b);
// Whether the tree holds a call (IL 39 or 41). Shared operands are entered
// once; `visits`, when given, counts the nodes entered.
bool il_tree_has_call(const IlNode *tree, int64_t *visits = nullptr);
struct LinkCell;
// Whether `node` is an operand anywhere below `tree`; with `prune` only
// operands taller than `node` are entered; shared operands once (`visited`).
bool il_tree_contains(const IlNode *tree, const IlNode *node, bool prune, LinkCell **visited);
IlNode *il_find_prev_tree_containing(IlNode *statement, const IlNode *node);
// Replaces operands `old_node` by `new_node` below `tree` until the old node
// has no use left.
void il_replace_uses(IlNode *tree, IlNode *old_node, IlNode *new_node, bool prune,
                     LinkCell **visited);
void il_replace_uses_in_list(IlNode *first, IlNode *old_node, IlNode *new_node);
void il_drop_second_operand(IlNode *node);
void il_drop_first_operand(IlNode *node);

// Walk's store list: the entry writing the same place as `store`, or null.
LinkCell *avail_store_find(LinkCell *list, const IlNode *store);
void avail_store_remove(LinkCell **list, LinkCell *entry);
// Deletes the statements of a list but declarations: 2 all released, 1 empty
// list, 0 some, -1 none.
int walk_delete_stmt_list(IlNode *first, bool quiet);
