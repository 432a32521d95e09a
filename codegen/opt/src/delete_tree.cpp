// Deleting IL during optimisation.
#include "opt/walk.h"

#include "il/il.h"
#include "opt/flow_rules.h"
#include "opt/label_table.h"
#include "opt/lists.h"

#include <vector>

namespace {

bool never_deleted(const IlNode *stmt) {
  return stmt->opcode == 35 || (il_attr_table[stmt->opcode].attributes & IL_DEBUG);
}

bool is_store(const IlNode *n) { return n->opcode == 12 || n->opcode == 26 || n->opcode == 131; }

bool is_load(const IlNode *n) {
  return n->opcode == 6 || n->opcode == 29 || n->opcode == 30 || n->opcode == 130;
}

bool in_list(const LinkCell *cell, const LinkCell *list) {
  for (const LinkCell *c = list; c != nullptr; c = c->next)
    if (c == cell)
      return true;
  return false;
}

// The load is gone: the stores it was counted against lose that use. A cell
// counts only while it is still listed for the same store (cells are reused).
void uncount_read(const IlNode *load) {
  WalkState &ws = walk_state;
  CountedReads::Cells cells;
  if (!ws.counted_reads.find(load, cells))
    return;
  for (auto [cell, store] : cells)
    if ((in_list(cell, ws.avail_stores) || in_list(cell, ws.kept_stores)) && cell->value == store &&
        cell->key > 0)
      --cell->key;
  ws.counted_reads.erase(load);
}

// The branch or switch is gone: its targets lose the references it took.
void drop_label_refs(const IlNode *stmt) {
  WalkState &ws = walk_state;
  auto it = ws.counted_refs.find(stmt);
  if (it == ws.counted_refs.end())
    return;
  for (IlSymbol *label : it->second)
    label_table_drop_ref(label, 1);
  ws.counted_refs.erase(it);
}

void forget_store(const IlNode *store) {
  std::vector<LinkCell *> cells;
  for (LinkCell **list : {&walk_state.avail_stores, &walk_state.kept_stores}) {
    walk_state.store_index.take_cells_of(list, store, cells);
    for (LinkCell *c : cells) {
      dlist_remove(c, list);
      walk_state.store_index.removed(list, c);
    }
  }
}

void update_bookkeeping(const IlNode *node, bool freed, bool quiet) {
  // A store cell must never outlive its store, quiet or not.
  if (freed && is_store(node)) {
    forget_store(node);
    walk_forget_pending(node);
  }
  if (quiet) {
    walk_state.counted_reads.erase(node);
    walk_state.counted_refs.erase(node);
    return;
  }
  if (freed && is_load(node))
    uncount_read(node);
  if ((node->opcode >= 8 && node->opcode <= 10) || node->opcode == 118)
    drop_label_refs(node);
}

} // namespace

int opt_delete_tree(IlNode *node, bool statement, bool quiet) {
  if (node == nullptr)
    return -1;
  if (statement && never_deleted(node))
    return -1;
  int result = 2;
  // The last use goes: the operands go with it.
  bool freed = node->use_count <= 1;
  if (freed) {
    for (int i = 0; i < node->operand_count; ++i) {
      IlNode *op = node->operands[i];
      if (op == nullptr)
        continue;
      if (opt_delete_tree(op, false, quiet) != 2)
        result = 0;
      node->operands[i] = nullptr;
    }
    node->operand_count = 0;
  }
  update_bookkeeping(node, freed, quiet);
  if (statement && (node->next != nullptr || node->prev != nullptr)) {
    IlBlock *first = opt_state.current_proc ? opt_state.current_proc : walk_state.cur_block;
    il_unlink_stmt(node, first);
  }
  il_release_node(node, false);
  return freed ? result : -1;
}
