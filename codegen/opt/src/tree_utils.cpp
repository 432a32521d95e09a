// IL tree and statement utilities.
#include "opt/tree_utils.h"

#include "driver/messages.h"
#include "il/il.h"
#include "opt/optimizer.h"

namespace {

// The search enters an operand only when its height is at least that of `node`, since a lower tree
// cannot hold it. Heights must therefore be current, or a contained node is missed.
bool tree_contains(const IlNode *tree, const IlNode *node) {
  if (tree == node)
    return true;
  for (int i = 0; i < tree->operand_count; ++i)
    if (tree->operands[i] != nullptr && tree->operands[i]->height >= node->height &&
        tree_contains(tree->operands[i], node))
      return true;
  return false;
}

} // namespace

IlNode *il_next_real_stmt(IlNode *statement) {
  return statement != nullptr ? il_first_real_stmt(statement->next) : nullptr;
}

IlNode *il_find_tree_containing(IlNode *first, IlNode *node, bool prune) {
  for (IlNode *s = first; s != nullptr; s = s->next) {
    // A statement no higher than `node` cannot hold it as an operand. Height 0 never prunes, so
    // such a statement is searched in full.
    if (prune && s->height != 0 && s->height <= node->height)
      continue;
    if (tree_contains(s, node))
      return s;
  }
  return nullptr;
}

IlNode *il_compare_with_zero(IlNode *x) {
  if (x->data_type == 11 && il_float_zero == nullptr) {
    const uint8_t zero[4] = {0, 0, 0, 0};
    il_float_zero = const_pool_lookup(zero, 4, true);
    if (il_float_zero == nullptr)
      msg_cannot_generate();
  }
  IlNode *eq = il_new_compare_zero(x);
  eq->use_count = eq->ref_count = 1;
  eq->operands[0]->use_count = eq->operands[0]->ref_count = 1;
  return eq;
}

IlNode *il_explicit_zero_compare(IlNode *node) {
  IlNode *cond = node->operands[0];
  IlNode *cmp;
  if (cond->opcode == 3) {
    // The compare is built while `cond` still holds its operand; only then is `cond` released.
    cmp = il_compare_with_zero(cond->operands[0]);
    il_release_node(cond, true);
  } else {
    cmp = il_compare_with_zero(cond);
    cmp->opcode = 23;
    --cond->use_count; // the statement's use passes to the compare
    --cond->ref_count;
  }
  node->operands[0] = cmp;
  il_compute_height(node);
  return node;
}

void il_normalize_constant(IlNode *n) {
  if (n->size >= 8)
    return;
  // Type 5 extends the sign and other types clear the upper bits: 0x1FF in one byte becomes -1 or
  // 255.
  if (n->size == 1)
    n->value1 = n->data_type == 5 ? int32_t(int8_t(n->value1)) : int32_t(uint8_t(n->value1));
  else if (n->size == 2)
    n->value1 = n->data_type == 5 ? int32_t(int16_t(n->value1)) : int32_t(uint16_t(n->value1));
  // The high word follows the sign of the low one, except for type 6, where it is 0 even for a low
  // word of 0xFFFFFFFF.
  n->value2 = (n->data_type == 6 || n->value1 >= 0) ? 0 : -1;
}
