// Statement navigation, tree comparison, search and replacement, operand
// dropping, Walk's store list and the deletion of statement lists.
#include "opt/tree_utils.h"

#include "driver/options.h"
#include "il/il.h"
#include "opt/lists.h"
#include "opt/walk.h"

namespace {

// Moves through statement lists and compares, searches, edits and deletes the trees that hang from
// them. The prev link of a list's first statement does not mean a predecessor, so backward walks
// stop by testing whether prev links forward again. Trees may share nodes, so the searches can
// record shared nodes to enter each once, and they use heights to skip subtrees too shallow to
// hold the node sought. Edits move use_count and ref_count together.
bool transparent(const IlNode *s) { return il_attr_table[s->opcode].attributes & IL_TRANSPARENT; }

// True when `s` is the first statement of its list.
bool is_list_first(const IlNode *s) { return s->prev == nullptr || s->prev->next != s; }

// True when the walk should go below `op`. Nodes with a single use are not recorded, as only one
// path leads to them. With a null `visited`, shared nodes are entered on each encounter; otherwise
// the caller frees the list.
bool enter(const IlNode *op, LinkCell **visited) {
  if (op->use_count <= 1 || visited == nullptr)
    return true;
  if (dlist_find(const_cast<IlNode *>(op), *visited) != nullptr)
    return false;
  dlist_prepend(const_cast<IlNode *>(op), visited);
  return true;
}

bool same_values(const IlNode *a, const IlNode *b) {
  return a->value1 == b->value1 && a->value2 == b->value2;
}

} // namespace

IlNode *il_prev_real_stmt(IlNode *statement) {
  for (IlNode *s = statement; s != nullptr && !is_list_first(s);) {
    s = s->prev;
    if (!transparent(s))
      return s;
  }
  return nullptr;
}

// Unlike il_prev_real_stmt, this steps to prev before testing for the list's start, so `statement`
// must not be null and should not be the first of its list.
IlNode *il_prev_nontransparent(IlNode *statement) {
  for (IlNode *s = statement->prev; s != nullptr; s = s->prev) {
    if (!transparent(s))
      return s;
    if (is_list_first(s))
      return nullptr;
  }
  return nullptr;
}

// `statement` itself is returned if it is not transparent; null means that only transparent ones
// remain.
IlNode *il_skip_transparent(IlNode *statement) {
  for (IlNode *s = statement; s != nullptr; s = s->next)
    if (!transparent(s))
      return s;
  return nullptr;
}

// Finds the block that starts with `statement` and goes n blocks forward, or back when n is
// negative. Null results from leaving the list at either end or when no block starts with
// `statement`.
IlNode *il_nth_block_first_stmt(IlNode *statement, IlBlock *blocks, int n) {
  IlBlock *b = blocks;
  while (b != nullptr && b->first != statement)
    b = b->next;
  for (; b != nullptr && n != 0; n += n > 0 ? -1 : 1) {
    if (n > 0)
      b = b->next;
    else
      b = b == blocks ? nullptr : b->prev;
  }
  return b != nullptr ? b->first : nullptr;
}

// Structural equality only: two calls with the same target and arguments compare equal although
// each has its own effects, so callers must judge effects separately.
bool il_trees_equal(const IlNode *a, const IlNode *b) {
  if (a == b)
    return true;
  if (a->opcode != b->opcode || a->data_type != b->data_type || a->size != b->size ||
      a->operand_count != b->operand_count || a->height != b->height)
    return false;
  // Opcodes that carry data beyond the common fields are told apart here; those under default are
  // compared by common fields and operands alone.
  switch (a->opcode) {
  case 5:
  case 24:
    if (a->value1 != b->value1)
      return false;
    break;
  case 6:
  case 12:
  case 26:
  case 29:
  case 30:
    if (a->symbol != b->symbol || a->value2 != b->value2)
      return false;
    break;
  case 27:
    if (!same_values(a, b))
      return false;
    break;
  case 37:
    if (backend_options.source_language == 8 &&
        (!same_values(a, b) || il_value3(a) != il_value3(b) || a->attach != b->attach))
      return false;
    break;
  case 39:
  case 41:
    if (a->symbol != b->symbol)
      return false;
    break;
  case 130:
  case 131:
  case 132:
    if (a->symbol != b->symbol || !same_values(a, b))
      return false;
    break;
  default:
    break;
  }
  for (int i = 0; i < a->operand_count; ++i) {
    const IlNode *x = a->operands[i];
    const IlNode *y = b->operands[i];
    // Also covers two null operands; a null on one side only makes the trees differ.
    if (x == y)
      continue;
    if (x == nullptr || y == nullptr || !il_trees_equal(x, y))
      return false;
  }
  return true;
}

// Linear probing. The table size must be a nonzero power of two for the mask to work, and key 0
// marks a free slot. The probe ends because insert keeps at least half the slots free.
size_t IlNodeSet::slot_of(uintptr_t key) const {
  size_t mask = spans_.size() - 1;
  size_t i = static_cast<size_t>(key * 0x9E3779B97F4A7C15ull >> 32);
  for (i &= mask; spans_[i].key != 0 && spans_[i].key != key; i = (i + 1) & mask) {
  }
  return i;
}

void IlNodeSet::grow() {
  std::vector<Span> old(spans_.empty() ? 16 : 2 * spans_.size(), Span{});
  // After the swap spans_ is the new empty table and `old` holds the entries to place again. Old
  // slot indexes, last_ included, no longer apply.
  old.swap(spans_);
  for (const Span &s : old)
    if (s.key != 0)
      spans_[slot_of(s.key)] = s;
}

// Returns true only when `n` was not yet in the set. Nodes with the same key share one span of
// bits, and last_ remembers the latest span so that runs of neighbours skip the probe.
bool IlNodeSet::insert(const IlNode *n) {
  uintptr_t key = key_of(n);
  if (spans_.empty() || spans_[last_].key != key) {
    // With 16 slots and 8 used, 2 * 9 exceeds 16 and the table doubles. The slot is looked up
    // afterwards because growing moves the entries.
    if (2 * (used_ + 1) > spans_.size())
      grow();
    last_ = slot_of(key);
    if (spans_[last_].key == 0) {
      spans_[last_].key = key;
      ++used_;
    }
  }
  unsigned bit = bit_of(n);
  uint64_t &word = spans_[last_].bits[bit / 64];
  // Bit 70, for example, is bit 6 of word 1.
  uint64_t mask = uint64_t(1) << (bit % 64);
  if (word & mask)
    return false;
  word |= mask;
  return true;
}

bool IlNodeSet::contains(const IlNode *n) const {
  if (spans_.empty())
    return false;
  uintptr_t key = key_of(n);
  // The remembered span is tried first; being const, the lookup does not move it.
  size_t i = spans_[last_].key == key ? last_ : slot_of(key);
  if (spans_[i].key != key)
    return false;
  unsigned bit = bit_of(n);
  return (spans_[i].bits[bit / 64] >> (bit % 64)) & 1;
}

namespace {

// Below a shared operand entered before there is no call, or the walk would
// have ended there.
bool has_call_below(const IlNode *tree, IlSharedVisits &visits, int64_t *count) {
  if (count != nullptr)
    ++*count;
  if (tree->opcode == 39 || tree->opcode == 41)
    return true;
  for (int i = 0; i < tree->operand_count; ++i) {
    const IlNode *op = tree->operands[i];
    if (op != nullptr && visits.enter(op) && has_call_below(op, visits, count))
      return true;
  }
  return false;
}

} // namespace

// The root itself counts as a call. `visits`, if given, is increased by the number of nodes looked
// at and not reset; the search ends at the first call.
bool il_tree_has_call(const IlNode *tree, int64_t *visits) {
  IlSharedVisits shared;
  return has_call_below(tree, shared, visits);
}

// Looks only below `tree`, never at the root itself. `prune` relies on correct heights.
bool il_tree_contains(const IlNode *tree, const IlNode *node, bool prune, LinkCell **visited) {
  for (int i = 0; i < tree->operand_count; ++i) {
    const IlNode *op = tree->operands[i];
    if (op == nullptr)
      continue;
    if (op == node)
      return true;
    // A parent is higher than its operands, so an operand of height 2 cannot hold a node of height
    // 2. The identity test comes first because the node itself has that height.
    if (prune && op->height <= node->height)
      continue;
    if (enter(op, visited) && il_tree_contains(op, node, prune, visited))
      return true;
  }
  return false;
}

IlNode *il_find_prev_tree_containing(IlNode *statement, const IlNode *node) {
  for (IlNode *s = statement; s != nullptr;) {
    // A height of 0 gives no bound to prune by, so such statements are searched too.
    if (s->height == 0 || s->height > node->height) {
      LinkCell *visited = nullptr;
      bool found = s == node || il_tree_contains(s, node, true, &visited);
      dlist_free(visited);
      if (found)
        return s;
    }
    if (is_list_first(s))
      break;
    s = s->prev;
  }
  return nullptr;
}

void il_replace_uses(IlNode *tree, IlNode *old_node, IlNode *new_node, bool prune,
                     LinkCell **visited) {
  // Stops once the last use has moved. The old node is not released even at zero uses, and heights
  // are not recomputed; both are left to the caller.
  for (int i = 0; i < tree->operand_count && old_node->use_count > 0; ++i) {
    IlNode *op = tree->operands[i];
    if (op == nullptr)
      continue;
    if (op == old_node) {
      tree->operands[i] = new_node;
      ++new_node->use_count;
      ++new_node->ref_count;
      --old_node->use_count;
      --old_node->ref_count;
      continue;
    }
    if (prune && op->height <= old_node->height)
      continue;
    if (enter(op, visited))
      il_replace_uses(op, old_node, new_node, prune, visited);
  }
}

void il_replace_uses_in_list(IlNode *first, IlNode *old_node, IlNode *new_node) {
  // One list serves all statements, so a subtree shared between them is rewritten once.
  LinkCell *visited = nullptr;
  for (IlNode *s = first; s != nullptr && old_node->use_count > 0; s = s->next)
    if (s->height == 0 || s->height > old_node->height)
      il_replace_uses(s, old_node, new_node, true, &visited);
  dlist_free(visited);
}

void il_drop_second_operand(IlNode *node) {
  if (node->operand_count < 2)
    return;
  IlNode *op = node->operands[1];
  // The slot is cleared and the count lowered before the release, so the node no longer refers to
  // an operand that may be freed.
  node->operands[1] = nullptr;
  --node->operand_count;
  il_release_node(op, true);
}

void il_drop_first_operand(IlNode *node) {
  if (node->operand_count == 0)
    return;
  int last = 0;
  // The operand to keep moves to slot 0 and the one to drop to the end, leaving no gap.
  if (node->operand_count >= 2) {
    IlNode *t = node->operands[0];
    node->operands[0] = node->operands[1];
    node->operands[1] = t;
    last = 1;
  }
  IlNode *op = node->operands[last];
  node->operands[last] = nullptr;
  --node->operand_count;
  il_release_node(op, true);
}

// Finds an entry for the same location: equal size and offset, plus the same address node for
// indirect stores, or the same opcode and symbol for direct ones. Addresses are compared by
// pointer, so an equal but separate address tree does not match.
LinkCell *avail_store_find(LinkCell *list, const IlNode *store) {
  for (LinkCell *c = list; c != nullptr; c = c->next) {
    auto *s = static_cast<const IlNode *>(c->value);
    if (s->size != store->size || s->value2 != store->value2)
      continue;
    bool s_indirect = s->opcode == 26;
    bool indirect = store->opcode == 26;
    if (s_indirect != indirect)
      continue;
    if (indirect) {
      if (s->operand_count >= 2 && store->operand_count >= 2 &&
          s->operands[1] == store->operands[1])
        return c;
      continue;
    }
    if (s->opcode == store->opcode && s->symbol == store->symbol)
      return c;
  }
  return nullptr;
}

void avail_store_remove(LinkCell **list, LinkCell *entry) { dlist_remove(entry, list); }

// Returns 1 for an empty list, 2 when everything was deleted, 0 when only part was and -1 when
// nothing was. Debug statements are kept, so a list with one never gives 2. Per-statement results
// of 1, 0 and -1 together give 0.
int walk_delete_stmt_list(IlNode *first, bool quiet) {
  if (first == nullptr)
    return 1;
  bool all = true;
  bool any = false;
  bool declaration = false;
  for (IlNode *s = first; s != nullptr;) {
    // Read first, because deleting `s` may invalidate its links.
    IlNode *next = s->next;
    if (il_attr_table[s->opcode].attributes & IL_DEBUG) {
      declaration = true;
    } else {
      int r = opt_delete_tree(s, true, quiet);
      if (r >= 0)
        any = true;
      if (r <= 0)
        all = false;
    }
    s = next;
  }
  if (all && !declaration)
    return 2;
  return any ? 0 : -1;
}
