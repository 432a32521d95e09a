// Subtrees shared between two blocks' statement lists. Selection keeps one
// translation per node and block, so a value computed in one block cannot
// be found in a register by another: the second block gets a copy of a
// constant or address, or a load of a temporary the first block stores.
#include "il/unshare.h"

#include "il/il.h"
#include "symbols/frame.h"
#include "symbols/symbol.h"

#include <unordered_set>
#include <vector>

namespace {

using NodeSet = std::unordered_set<const IlNode *>;

template <typename F> void each_statement(const IlBlock *blk, F f) {
  for (IlNode *s = blk->first; s != nullptr; s = s->next)
    f(s);
}

bool has_call(const IlNode *t) {
  if (t->opcode == 39 || t->opcode == 41)
    return true;
  for (int i = 0; i < t->operand_count; ++i)
    if (t->operands[i] != nullptr && has_call(t->operands[i]))
      return true;
  return false;
}

// Parent edges to `n` below `t`, each shared subtree entered once.
int count_below(const IlNode *t, const IlNode *n, NodeSet &seen) {
  int count = 0;
  for (int i = 0; i < t->operand_count; ++i) {
    const IlNode *o = t->operands[i];
    if (o == nullptr)
      continue;
    if (o == n)
      ++count;
    else if (o->operand_count > 0 && seen.insert(o).second)
      count += count_below(o, n, seen);
  }
  return count;
}

int count_in_list(const IlNode *n, const IlBlock *blk) {
  NodeSet seen;
  int count = 0;
  each_statement(blk, [&](IlNode *s) { count += count_below(s, n, seen); });
  return count;
}

IlNode *first_holder(const IlNode *n, const IlBlock *blk) {
  NodeSet seen;
  for (IlNode *s = blk->first; s != nullptr; s = s->next)
    if (count_below(s, n, seen) > 0)
      return s;
  return nullptr;
}

// Replaces the edges to `old` below `t` by `rep`, not entering the nodes
// of `keep` (they belong to the other block too).
int replace_below(IlNode *t, const IlNode *old, IlNode *rep, const NodeSet &keep, NodeSet &seen) {
  int count = 0;
  for (int i = 0; i < t->operand_count; ++i) {
    IlNode *o = t->operands[i];
    if (o == nullptr)
      continue;
    if (o == old) {
      t->operands[i] = rep;
      ++count;
    } else if (o->operand_count > 0 && !keep.count(o) && seen.insert(o).second) {
      count += replace_below(o, old, rep, keep, seen);
    }
  }
  if (count > 0)
    il_compute_height(t);
  return count;
}

// The nodes of `blk` that also occur in `other`, outermost first; their
// operands are not looked into.
void shared_nodes(IlNode *t, const IlBlock *other, std::vector<IlNode *> &out, NodeSet &seen) {
  for (int i = 0; i < t->operand_count; ++i) {
    IlNode *o = t->operands[i];
    if (o == nullptr || !seen.insert(o).second)
      continue;
    if (o->use_count > 1 && count_in_list(o, other) > 0)
      out.push_back(o);
    else
      shared_nodes(o, other, out, seen);
  }
}

// Safe to evaluate again: constants, addresses and other leaves that read
// nothing that may change.
bool safe_copy(const IlNode *n) {
  if (n->operand_count > 0)
    return false;
  switch (n->opcode) {
  case 6:
  case 30: // the variable may be stored into between the two uses
  case 39:
  case 41:
  case 128: // belongs to its call
    return false;
  default:
    return n->symbol == nullptr || !(n->symbol->storage_attributes & 0x08000000);
  }
}

IlNode *leaf_like(uint8_t opcode, const IlNode *n, IlSymbol *symbol) {
  IlNode *x = il_new_node(opcode, 0);
  x->symbol = symbol;
  x->data_type = n->data_type;
  x->size = n->size;
  x->line = n->line;
  return x;
}

// Stores n into a new temporary before the first statement of `a` that
// uses it; answers the temporary.
IlSymbol *store_before_use(IlNode *n, IlBlock *a, IlSymbol *procedure) {
  IlSymbol *t = frame_services().sym_new_temporary(procedure, n->data_type, n->size);
  IlNode *store = leaf_like(12, n, t);
  store->operands[0] = n;
  store->operand_count = 1;
  store->use_count = store->ref_count = 1;
  il_compute_height(store);
  IlNode *holder = first_holder(n, a);
  // Conditional jumps just before the first use may already leave for the
  // other block: the value is stored ahead of them (they only compare).
  while (holder != a->first && (holder->prev->opcode == 8 || holder->prev->opcode == 9) &&
         !has_call(holder->prev))
    holder = holder->prev;
  bool after = holder->opcode == 52 && holder->operand_count > 0 && holder->operands[0] == n &&
               n->opcode == 39;
  if (after) {
    il_insert_after(store, holder);
  } else {
    il_insert_before(store, holder);
    if (a->first == holder)
      a->first = store;
  }
  return t;
}

} // namespace

void il_unshare_between_lists(IlBlock *a, IlBlock *b, ListCell *aliases, IlSymbol *procedure) {
  (void)aliases; // every variable load is stored into a temporary
  std::vector<IlNode *> shared;
  NodeSet seen;
  each_statement(b, [&](IlNode *s) { shared_nodes(s, a, shared, seen); });
  NodeSet keep(shared.begin(), shared.end());
  for (IlNode *n : shared) {
    int in_a = count_in_list(n, a);
    IlNode *rep;
    if (safe_copy(n)) {
      rep = il_new_node(n->opcode, 0);
      il_copy_node(rep, n);
      rep->pass_stamp = 0;
      rep->next = rep->prev = nullptr;
    } else {
      rep = leaf_like(30, n, store_before_use(n, a, procedure));
      ++in_a; // the store
    }
    n->use_count = n->ref_count = in_a;
    NodeSet replaced;
    int k = 0;
    each_statement(b, [&](IlNode *s) { k += replace_below(s, n, rep, keep, replaced); });
    rep->use_count = rep->ref_count = k;
  }
}
