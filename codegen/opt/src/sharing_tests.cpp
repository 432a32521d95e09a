// Negation of trees, chain rotation, and the tests that decide whether a
// conversion may go or a shared node may change.
#include "opt/rules.h"

#include "driver/options.h"
#include "il/il.h"
#include "opt/lists.h"
#include "opt/walk.h"

#include <cstddef>

namespace {

bool is_relational(const IlNode *n) { return n->opcode >= 18 && n->opcode <= 23; }
bool is_logic(const IlNode *n) { return n->opcode >= 44 && n->opcode <= 46; }

// The front of the parent stack is the outermost ancestor of the walked node, which is the
// statement when a whole statement is walked; null when the stack is empty.
IlNode *bottom_parent() {
  const auto &stack = walk_state.parent_stack;
  return stack.empty() ? nullptr : stack.front();
}

bool is_branch_condition(const IlNode *rel) {
  IlNode *b = bottom_parent();
  return b != nullptr && (b->opcode == 8 || b->opcode == 9) && b->operand_count > 0 &&
         b->operands[0] == rel;
}

// The operand of `p` that the path from the walked node came through.
int path_index(std::size_t level) {
  const auto &slots = walk_state.slot_stack;
  return level < slots.size() ? slots[level] : -1;
}

// Tells whether the slot `i` of `tree` that holds the shared node tolerates a change to it.
// Opcodes 13 and 16 accept it only as operand 1 beside a constant operand 0. Opcode 65 accepts it
// only as the unshared first operand of an enclosing opcode 24 node, and only if it does not
// narrow.
bool movable_here(const IlNode *tree, int i, const IlNode *index_op1) {
  switch (tree->opcode) {
  case 5:
  case 6:
  case 24:
  case 52:
  case 94:
    return true;
  case 13:
  case 16:
    return i == 1 && tree->operands[0]->opcode == 27;
  case 26:
    return i != 0;
  case 65:
    return tree == index_op1 && tree->use_count == 1 && tree->size >= tree->operands[0]->size;
  default:
    return false;
  }
}

// Checks each slot holding `node` below `tree` and fails at the first that `movable_here` rejects.
// Operands lower than `node` cannot contain it and are skipped.
bool subtree_movable(IlNode *tree, IlNode *node, LinkCell **visited, const IlNode *index_op1) {
  for (int i = 0; i < tree->operand_count; ++i)
    if (tree->operands[i] == node && !movable_here(tree, i, index_op1))
      return false;
  if (tree->opcode == 24 && tree->operand_count > 0)
    index_op1 = tree->operands[0];
  for (int i = 0; i < tree->operand_count; ++i) {
    IlNode *op = tree->operands[i];
    if (op == nullptr || op == node || op->height < node->height)
      continue;
    if (op->use_count > 1) {
      if (dlist_find(op, *visited) != nullptr)
        continue;
      // The list outlives this call: the caller passes the same one for each statement, so a
      // shared subtree is entered once per block.
      dlist_prepend(op, visited);
    }
    if (!subtree_movable(op, node, visited, index_op1))
      return false;
  }
  return true;
}

} // namespace

// Takes over the caller's use of `node` and returns the tree to store in its place. An unshared
// opcode 13 node is negated through its operands: with constants 3 and 5 below it, they become -3
// and -5 and no new node is needed.
IlNode *opt_negate_tree(IlNode *node) {
  if (node->opcode == 13 && node->use_count == 1 && node->operand_count == 2) {
    for (int i = 0; i < 2; ++i)
      node->operands[i] = opt_negate_tree(node->operands[i]);
    il_compute_height(node);
    return node;
  }
  if (node->opcode == 2) {
    IlNode *value = node->operands[0];
    // The operand gets its new use before the wrapper is released, so it cannot go away with it.
    ++value->use_count;
    ++value->ref_count;
    il_release_node(node, true);
    return value;
  }
  if (node->opcode == 27) {
    if (opt_const_value(node) == 0)
      return node;
    // A shared constant must not be edited in place, since its other users would see the new
    // value; it is wrapped below instead.
    if (node->use_count == 1) {
      auto v = static_cast<uint64_t>(opt_const_value(node));
      // Unsigned arithmetic keeps negating the smallest 64-bit value defined. For 5 the halves
      // become value1 = -5 and value2 = -1.
      v = 0 - v;
      node->value1 = static_cast<int32_t>(v);
      node->value2 = static_cast<int32_t>(v >> 32);
      return node;
    }
  }
  IlNode *neg = opt_new_node(2, node->data_type, node->size, node);
  il_release_node(node, false);
  return neg;
}

// Swaps the owner's operand with the lower operand at the deep end of a chain of equal opcodes.
// For a op (b op c) with b lower than c, b moves to the owner and the owner's operand takes b's
// slot. Both keep their use counts, as each only changes slots. A shared chain is left alone
// because its other users would change value.
void opt_rotate_chain(IlNode *chain, IlNode *owner, int slot) {
  if (chain->use_count != 1)
    return;
  const uint8_t opcode = chain->opcode;
  IlNode *path[256];
  int depth = 0;
  IlNode *n = chain;
  for (;;) {
    path[depth++] = n;
    // The path array is full, so the node just stored serves as the end of the chain.
    if (depth == 256)
      break;
    IlNode *a = n->operands[0];
    IlNode *b = n->operands[1];
    bool in_a = a->opcode == opcode && a->use_count == 1 && a->operand_count == 2;
    bool in_b = b->opcode == opcode && b->use_count == 1 && b->operand_count == 2;
    if (in_a && in_b)
      n = b->height > a->height ? b : a;
    else if (in_a)
      n = a;
    else if (in_b)
      n = b;
    else
      break;
  }
  IlNode *last = path[depth - 1];
  // On equal heights operand 1 is moved.
  int j = last->operands[0]->height < last->operands[1]->height ? 0 : 1;
  IlNode *moved = last->operands[j];
  last->operands[j] = owner->operands[slot];
  owner->operands[slot] = moved;
  // Runs from the deepest node up, because each height depends on the one below. The owner's
  // height is not recomputed here.
  for (int i = depth - 1; i >= 0; --i)
    il_compute_height(path[i]);
}

// A zero count is final: `opt_may_drop_conversion` only raises counts above zero, so this rules
// the conversion out of the tally.
void opt_note_shared_conversion(IlNode *conversion) {
  if (LinkCell *c = dlist_find(conversion, walk_state.conv_uses)) {
    c->aux = 0;
    return;
  }
  dlist_append(conversion, &walk_state.conv_uses)->aux = 0;
}

bool opt_may_drop_conversion(IlNode *conv, IlNode *parent, int index) {
  if (opt_state.level <= 1)
    return true;
  IlNode *value = conv->operands[0];
  // With several users of the conversion and one of its value, dropping it here would leave the
  // conversion alive for the others and make the value shared too.
  if (conv->use_count == 1 || value->use_count > 1)
    return true;
  if (parent != nullptr && is_relational(parent) &&
      (is_relational(value) || value->opcode == 130 ||
       (value->opcode == 65 && parent->operands[0]->opcode != 27)))
    return true;
  if (conv->flags & NODE_SINGLE_USE_CONV)
    return true;
  if (opt_state.level < 3 || !walk_state.in_stmt_walk)
    return false;
  LinkCell *cell = dlist_find(conv, walk_state.conv_uses);
  const uint8_t f = opt_state.pass_flags;
  if (cell == nullptr && (f & (OPT_FINAL_WALK | OPT_RERUN_WALK)) && !(f & OPT_INLINE_PREPASS) &&
      parent != nullptr && is_relational(parent) && is_branch_condition(parent) &&
      parent->operands[1 - index]->opcode != 27)
    return true;
  IlNode *b = bottom_parent();
  bool under_branch = b != nullptr && (b->opcode == 8 || b->opcode == 9);
  // Returns before the tally, so this use is neither counted nor held against the conversion.
  if (conv->size == 4 && value->size == 2 && (value->opcode == 30 || value->opcode == 6) &&
      value->use_count == 1 && under_branch &&
      (parent == b || (parent != nullptr && is_relational(parent) && is_branch_condition(parent))))
    return false;
  // Tallies uses by operand index while refusing the drop. Uses at index 1, 1 and 0 give counts 1,
  // 2 and 0, and the count then stays 0.
  if (cell == nullptr) {
    cell = dlist_append(conv, &walk_state.conv_uses);
    cell->aux = 1;
    cell->key = static_cast<uintptr_t>(index);
  } else if (static_cast<intptr_t>(cell->aux) > 0 && cell->key == static_cast<uintptr_t>(index)) {
    ++cell->aux;
  } else {
    cell->aux = 0;
  }
  return false;
}

// Climbs from the innermost ancestor outwards until one decides whether `value` may stay in its
// narrow size. `mark` holds while only logic nodes have been passed, which is what a comparison or
// branch above requires.
bool opt_narrow_use_ok(IlNode *value, IlNode *parent, int limit) {
  if (!walk_state.in_stmt_walk)
    return false;
  const auto &stack = walk_state.parent_stack;
  bool mark = parent != nullptr && is_logic(parent);
  int counted = 0;
  for (std::size_t level = stack.size(); level-- > 0;) {
    IlNode *p = stack[level];
    int via = path_index(level);
    if (p->opcode == 8 || p->opcode == 9)
      return mark;
    if (!opt_is_int_type(p->data_type) || p->data_type == 22)
      return false;
    // For 2-byte values, a nonzero `limit` caps the ancestors whose other operand is not a widened
    // 2-byte constant or load. With limit 1, the second such ancestor fails.
    if (value->size == 2 && limit != 0 && p->operand_count == 2 && via >= 0) {
      const IlNode *other = p->operands[1 - via];
      bool small = other->opcode == 65 && other->operands[0]->size == 2 &&
                   (other->operands[0]->opcode == 27 || other->operands[0]->opcode == 30);
      if (!small && ++counted > limit)
        return false;
    }
    switch (p->opcode) {
    case 1:
    case 6:
    case 14:
    case 15:
    case 24:
    case 39:
    case 41:
    case 95:
      return false;
    case 8:
    case 9:
      return mark;
    case 18:
    case 19:
    case 20:
    case 21:
    case 22:
    case 23: {
      if (!mark || via < 0)
        return false;
      // The comparison can be done narrow only if its other side fits the size of `value` as well.
      const IlNode *other = p->operands[1 - via];
      if (other->opcode == 27)
        return value_fits_size(other->value1, other->value2, 0, value, false);
      if (other->opcode == 65 && opt_is_int_type(other->operands[0]->data_type))
        return other->operands[0]->size <= value->size;
      return other->size <= value->size;
    }
    case 48:
    case 50:
      // Operand 0 is the shift count. For a 4-byte shift of a 2-byte value the bound is (4 - 2) *
      // 8, so a constant count of 16 or more passes.
      if (via == 1 && p->operands[0]->opcode == 27 &&
          p->operands[0]->value1 >= (p->size - value->size) * 8)
        return true;
      return via == 0 && backend_options.shift_count_wraps;
    case 49:
    case 51:
      return via == 0 && backend_options.shift_count_wraps;
    case 65:
      if (p->size <= value->size)
        return true;
      break;
    default:
      break;
    }
    if (!is_logic(p))
      mark = false;
    // Other users of a shared ancestor are not on this path, so nothing above it can vouch for
    // them.
    if (p->use_count > 1)
      return false;
  }
  return false;
}

// Answers whether every use of `node` in the current block tolerates a change, and true without a
// block. The cache is keyed by node alone, so an entry speaks for the block and trees as they were
// when it was made.
bool opt_shared_node_ok(IlNode *node) {
  WalkState &ws = walk_state;
  if (LinkCell *c = dlist_find(node, ws.shared_node_cache))
    return c->aux != 0;
  bool ok = true;
  LinkCell *visited = nullptr;
  if (ws.cur_block != nullptr)
    for (IlNode *s = ws.cur_block->first; s != nullptr && ok; s = s->next)
      ok = subtree_movable(s, node, &visited, nullptr);
  dlist_free(visited);
  dlist_prepend(node, &ws.shared_node_cache)->aux = ok ? 1 : 0;
  return ok;
}
