// Keeping shared subtrees evaluated where their first user was when a tree is
// deleted or rewritten: they are spilled into evaluate statements before it.
#include "opt/rules.h"

#include "driver/options.h"
#include "il/il.h"
#include "opt/lists.h"
#include "opt/tree_utils.h"
#include "opt/walk.h"
#include "select/select.h"
#include "symbols/symbol.h"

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

// The nearest earlier statement of the list whose tree holds `node`.
IlNode *prev_containing(IlNode *stmt, const IlNode *node) {
  for (IlNode *s = stmt; s->prev != nullptr && s->prev->next == s;) {
    s = s->prev;
    if (contains(s, node))
      return s;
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
    opt_spill_tree(node, stmt, block);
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
