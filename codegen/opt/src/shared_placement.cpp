// Keeping shared subtrees evaluated where their first user was when a tree is
// deleted or rewritten: they are spilled into evaluate statements before it.
#include "opt/rules.h"

#include "driver/options.h"
#include "flow_build.h"
#include "global_support.h"
#include "il/il.h"
#include "opt/expr_rules.h"
#include "opt/lists.h"
#include "opt/tree_utils.h"
#include "opt/walk.h"
#include "select/select.h"
#include "symbols/symbol.h"

#include <algorithm>
#include <vector>

namespace {

constexpr uint32_t SYM_VOLATILE = 0x08000000;   // W-code attributes
constexpr uint32_t SYM_PURE_CALLS = 0x00000200; // W-code attributes of a callee
constexpr uint32_t BUILTIN_NO_EFFECTS = 0x04;

bool is_call(const IlNode *n) { return n->opcode == 39 || n->opcode == 41; }

bool volatile_symbol(const IlNode *n) {
  return n->symbol != nullptr && (n->symbol->attributes & SYM_VOLATILE);
}

// Operand slots holding `n` in the tree below `root`, each node entered once.
int occurrences(const IlNode *root, const IlNode *n, LinkCell **seen) {
  int count = 0;
  for (int i = 0; i < root->operand_count; ++i) {
    const IlNode *op = root->operands[i];
    if (op == nullptr)
      continue;
    if (op == n) {
      ++count;
      continue;
    }
    if (op->operand_count == 0 || op->height <= n->height)
      continue;
    if (op->use_count > 1) {
      if (dlist_find(const_cast<IlNode *>(op), *seen) != nullptr)
        continue;
      dlist_prepend(const_cast<IlNode *>(op), seen);
    }
    count += occurrences(op, n, seen);
  }
  return count;
}

// Whether `n` has users outside the tree `root` that is going away and the
// tree `keep` that takes its place.
bool used_outside(const IlNode *root, const IlNode *keep, const IlNode *n) {
  if (n == root)
    return n->use_count > 1;
  LinkCell *seen = nullptr;
  int inside = occurrences(root, n, &seen);
  if (keep != nullptr && keep != n)
    inside += occurrences(keep, n, &seen);
  dlist_free(seen);
  return n->use_count > inside;
}

bool contains(const IlNode *tree, const IlNode *node) {
  if (tree == node)
    return true;
  for (int i = 0; i < tree->operand_count; ++i) {
    const IlNode *op = tree->operands[i];
    if (op != nullptr && op->height >= node->height && contains(op, node))
      return true;
  }
  return false;
}

// Operand slots holding `node` that belong to `tree` alone: reached from it
// through nodes with one user each.
int own_occurrences(const IlNode *tree, const IlNode *node) {
  if (tree->use_count > 1)
    return 0;
  int count = 0;
  for (int i = 0; i < tree->operand_count; ++i) {
    const IlNode *op = tree->operands[i];
    if (op == node)
      ++count;
    else if (op != nullptr && op->height >= node->height)
      count += own_occurrences(op, node);
  }
  return count;
}

// The nearest earlier statement of the list whose tree holds `node`. A step
// back is matched by a step forward that counts the uses the later statements
// hold alone: once all of `node`'s uses are found here and after, no earlier
// statement holds it and the search back to the start of the list is spared.
IlNode *prev_containing(IlNode *stmt, const IlNode *node) {
  // A node that is a statement itself may be one of those earlier statements.
  bool counted = node->next == nullptr && node->prev == nullptr;
  int unseen = counted ? node->use_count - own_occurrences(stmt, node) : 0;
  const IlNode *ahead = stmt->next;
  for (IlNode *s = stmt; s->prev != nullptr && s->prev->next == s;) {
    // More uses than the count says: the count cannot be trusted.
    counted = counted && unseen >= 0;
    if (counted && unseen == 0)
      return nullptr;
    s = s->prev;
    if (contains(s, node))
      return s;
    if (counted && ahead != nullptr) {
      unseen -= own_occurrences(ahead, node);
      ahead = ahead->next;
    }
  }
  return nullptr;
}

bool holds(const IlNode *stmt, const IlNode *node) {
  LinkCell *visited = nullptr;
  bool found = il_tree_contains(stmt, node, false, &visited);
  dlist_free(visited);
  return found;
}

// Whether a statement after `stmt`, in its block or a later one, holds `node`.
bool later_containing(const IlNode *stmt, const IlBlock *block, const IlNode *node) {
  for (const IlNode *s = stmt->next; s != nullptr; s = s->next)
    if (holds(s, node))
      return true;
  for (const IlBlock *b = block->next; b != nullptr; b = b->next)
    for (const IlNode *s = b->first; s != nullptr; s = s->next)
      if (holds(s, node))
        return true;
  return false;
}

// A call evaluated by the statement itself and used once more: it stays here
// when a later statement uses it; otherwise the earlier evaluation has it.
void place_own_call(IlNode *node, IlNode *stmt, IlBlock *block) {
  if (later_containing(stmt, block, node)) {
    opt_spill_tree(node, stmt, block);
    return;
  }
  IlNode *p = prev_containing(stmt, node);
  if (p != nullptr && p->opcode == 52 && p->operand_count > 0 && p->operands[0] == node)
    p->flags &= ~NODE_KEEP;
}

// A load that a statement between a shared node's old and new place of
// evaluation may change.
struct Load {
  IlNode *node;
  bool in_address; // inside the address of an indirect load listed before it
  bool changed = false;
};

// The loads of `n` and its parts with side effects, shared nodes entered once.
void collect_parts(IlNode *n, bool in_address, std::vector<Load> &loads,
                   std::vector<IlNode *> &effects, std::vector<const IlNode *> &visited) {
  if (opt_tree_has_side_effect(n)) {
    effects.push_back(n);
    return;
  }
  if (n->use_count > 1) {
    if (std::find(visited.begin(), visited.end(), n) != visited.end())
      return;
    visited.push_back(n);
  }
  bool load = n->opcode == 6 || n->opcode == 130 || (n->opcode == 30 && !il_is_float_var_ref(n));
  if (load && std::none_of(loads.begin(), loads.end(), [n](const Load &l) { return l.node == n; }))
    loads.push_back(Load{n, in_address});
  for (int i = 0; i < n->operand_count; ++i)
    if (n->operands[i] != nullptr)
      collect_parts(n->operands[i], in_address || n->opcode == 6, loads, effects, visited);
}

const IlSymbol *base_of(const IlSymbol *s) {
  while (s != nullptr && s->parent != nullptr && s->parent->proc() == nullptr &&
         s->parent->label() == nullptr && (s->flags & SYM_MEMBER))
    s = s->parent;
  return s;
}

// Whether statement `s` may change what `load` reads.
bool changes(const IlNode *s, const IlNode *load) {
  if (flow_is_transparent(s) || (il_attr_table[s->opcode].attributes & IL_DEBUG))
    return false;
  if ((s->opcode == 52 || s->opcode == 8 || s->opcode == 9) && !opt_tree_has_side_effect(s) &&
      !gw::has_effect(s))
    return false;
  if (s->opcode == 131)
    return load->opcode == 130 && load->value1 == s->value1;
  if (s->opcode != 12 || s->symbol == nullptr || gw::has_effect(s))
    return true; // calls, indirect stores and the rest: anything
  if (load->opcode == 130)
    return false;
  if (load->opcode != 30 || load->symbol == nullptr)
    return true;
  auto *list = s->attach_kind == ATTACH_ALIAS_LIST ? static_cast<ListCell *>(s->attach) : nullptr;
  return base_of(load->symbol) == base_of(s->symbol) || sym_may_alias(load->symbol, s->symbol) ||
         (list != nullptr && opt_symbol_written_in(load->symbol, list));
}

// A shared node that no earlier statement evaluates and that has no side
// effect: it is evaluated by its next user instead, when that one follows in
// the block. Loads that a statement in between may change are evaluated here
// (the whole node when such a load is its own), then the parts with effects.
void spill_shared_parts(IlNode *node, IlNode *stmt, IlBlock *block) {
  std::vector<Load> loads;
  std::vector<IlNode *> effects;
  std::vector<const IlNode *> visited;
  collect_parts(node, false, loads, effects, visited);
  // The statement itself stays, or its replacement takes its place.
  for (Load &l : loads)
    l.changed = changes(stmt, l.node);
  bool found = false;
  for (IlNode *s = stmt->next; s != nullptr && !found; s = s->next) {
    if (holds(s, node)) {
      found = true;
      break;
    }
    for (Load &l : loads)
      l.changed = l.changed || changes(s, l.node);
  }
  if (!found) {
    opt_spill_tree(node, stmt, block);
    return;
  }
  for (const Load &l : loads)
    if (l.changed && l.node->use_count == 1) {
      opt_spill_tree(node, stmt, block);
      return;
    }
  for (size_t i = 0; i < loads.size(); ++i) {
    if (!loads[i].changed)
      continue;
    opt_spill_tree(loads[i].node, stmt, block);
    // The loads inside its address come with it.
    while (i + 1 < loads.size() && loads[i + 1].in_address)
      ++i;
  }
  for (IlNode *e : effects)
    opt_spill_tree(e, stmt, block);
}

void place(IlNode *node, const IlNode *root, const IlNode *keep, IlNode *stmt, IlBlock *block) {
  if (node == nullptr || node == keep)
    return;
  if (!used_outside(root, keep, node)) {
    if (opt_tree_has_side_effect(node)) {
      opt_spill_tree(node, stmt, block);
      return;
    }
    for (int i = 0; i < node->operand_count; ++i)
      place(node->operands[i], root, keep, stmt, block);
    return;
  }
  if (block != nullptr && stmt->opcode == 52 && stmt->operand_count > 0 &&
      stmt->operands[0] == node && node->use_count == 2 && is_call(node)) {
    place_own_call(node, stmt, block);
    return;
  }
  IlNode *p = prev_containing(stmt, node);
  if (p == nullptr) {
    if (opt_tree_has_side_effect(node))
      opt_spill_tree(node, stmt, block);
    else
      spill_shared_parts(node, stmt, block);
    return;
  }
  if (is_call(node) && p->opcode == 52 && p->operands[0] == node)
    p->flags &= ~NODE_KEEP;
}

} // namespace

bool opt_call_has_effects(const IlNode *call) {
  const IlSymbol *callee = call->opcode == 39 ? call->symbol : nullptr;
  if (callee != nullptr) {
    const ProcExt *p = callee->proc();
    if (p != nullptr && p->builtin_index != 0) {
      const BuiltinDesc *b = select_services().builtin(p->builtin_index);
      if (b != nullptr && (b->flags & BUILTIN_NO_EFFECTS))
        return false;
    }
  }
  if (opt_state.level < 3 || callee == nullptr || !(callee->attributes & SYM_PURE_CALLS))
    return true;
  if (call->attach_kind != ATTACH_ALIAS_LIST)
    return false;
  for (auto *c = static_cast<ListCell *>(call->attach); c != nullptr; c = c->next)
    if ((c->flags & ALIAS_WRITTEN) && sym_has_alias_sets(static_cast<IlSymbol *>(c->value)))
      return true;
  return false;
}

bool opt_tree_has_side_effect(const IlNode *n) {
  switch (n->opcode) {
  case 6:
  case 12:
  case 30:
    return volatile_symbol(n);
  case 14:
  case 15:
  case 79:
  case 95: {
    const IlNode *d = n->operands[0];
    if (d->opcode != 27)
      return true;
    int64_t v = opt_const_value(d);
    if (v == 0)
      return true;
    if (v == -1) {
      const IlNode *x = n->operands[1];
      return x->opcode != 27 || (x->value2 == -1 && x->value1 == INT32_MIN);
    }
    return false;
  }
  case 26:
    return volatile_symbol(n) || (n->flags & NODE_KEEP);
  case 39:
  case 41:
    return opt_call_has_effects(n) || (n->prev != nullptr && n->prev->opcode == 128);
  case 128:
    return !(n->prev != nullptr && is_call(n->prev) && !opt_call_has_effects(n->prev));
  default:
    return false;
  }
}

IlNode *opt_spill_tree(IlNode *tree, IlNode *stmt, IlBlock *block) {
  IlNode *spilled;
  if (tree->opcode == 12 || tree->opcode == 26) {
    spilled = il_new_node(tree->opcode, tree->operand_count);
    il_copy_node(spilled, tree);
    for (int i = 0; i < spilled->operand_count; ++i) {
      ++spilled->operands[i]->use_count;
      ++spilled->operands[i]->ref_count;
    }
    spilled->use_count = spilled->ref_count = 1;
  } else {
    spilled = opt_new_node(52, tree->data_type, tree->size, tree);
    if ((stmt->opcode == 52 && (stmt->flags & NODE_KEEP)) && (is_call(tree) || tree->opcode == 128))
      spilled->flags |= NODE_KEEP;
  }
  spilled->next = spilled->prev = nullptr;
  spilled->line = stmt->line;
  spilled->pass_stamp = opt_pass_number;
  bool was_first = stmt->prev == nullptr || stmt->prev->next != stmt;
  il_insert_before(spilled, stmt);
  if (was_first) {
    if (block != nullptr && block->first == stmt)
      block->first = spilled;
    for (IlBlock *b = opt_state.current_proc; b != nullptr; b = b->next)
      if (b->first == stmt) {
        b->first = spilled;
        break;
      }
  }
  return spilled;
}

void opt_place_shared_subtrees(IlNode *node, IlNode *stmt, IlBlock *block) {
  opt_place_shared_except(node, nullptr, stmt, block);
}

void opt_place_shared_except(IlNode *node, const IlNode *keep, IlNode *stmt, IlBlock *block) {
  if (stmt == nullptr) {
    stmt = walk_state.cur_stmt;
    block = walk_state.cur_block;
  }
  if (stmt == nullptr)
    return;
  place(node, node, keep, stmt, block);
}
