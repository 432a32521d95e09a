// Node building shared by the expression rule families.
#pragma once

#include "opt/walk.h"

// A new node whose operands pass in the caller's use (no use is added).
inline IlNode *rb_node(uint8_t opcode, uint8_t data_type, int32_t size, IlNode *op1,
                       IlNode *op2 = nullptr) {
  IlNode *n = opt_new_node(opcode, data_type, size, op1, op2);
  for (IlNode *op : {op1, op2})
    if (op != nullptr) {
      --op->use_count;
      --op->ref_count;
    }
  return n;
}

// Replaces `node` (the slot's use) by `owned`, which already carries a use.
inline IlNode *rb_replace_owned(IlNode *node, IlNode *owned) {
  if (node != owned)
    opt_delete_tree(node, false, false);
  return owned;
}

// Takes a use of `node` for a new holder.
inline IlNode *rb_take(IlNode *node) {
  ++node->use_count;
  ++node->ref_count;
  return node;
}

// A copy of a symbol address (IL 29) with its own counts and alias list.
inline IlNode *rb_copy_address(const IlNode *addr) {
  IlNode *c = il_new_node(29, 2);
  il_copy_node(c, addr);
  c->next = c->prev = nullptr;
  c->operand_count = 0;
  c->use_count = c->ref_count = 1;
  c->pass_stamp = opt_pass_number;
  c->height = 1;
  return c;
}
