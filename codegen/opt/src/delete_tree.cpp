// Deleting IL during optimisation.
#include "opt/walk.h"

#include "il/il.h"

namespace {

bool never_deleted(const IlNode *stmt) {
  return stmt->opcode == 35 || (il_attr_table[stmt->opcode].attributes & IL_DEBUG);
}

} // namespace

int opt_delete_tree(IlNode *node, bool statement, bool quiet) {
  if (node == nullptr)
    return -1;
  if (statement && never_deleted(node))
    return -1;
  int result = 2;
  bool freed = node->ref_count <= 1;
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
  if (statement && (node->next != nullptr || node->prev != nullptr)) {
    IlBlock *first = opt_state.current_proc ? opt_state.current_proc : walk_state.cur_block;
    il_unlink_stmt(node, first);
  }
  il_release_node(node, false);
  return freed ? result : -1;
}
