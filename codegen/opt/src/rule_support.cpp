// Optimizer and Walk state, the rule table and hooks, and the node helpers
// every rule uses.
#include "opt/walk.h"

#include "driver/options.h"
#include "il/il.h"
#include "opt/rules.h"
#include "opt/tree_utils.h"

// Holds the state shared by the optimizer and its rules, and the helpers with which rules build,
// read and replace nodes. Nodes are shared by count, and the helpers keep one order: a use of the
// new node is taken before the old tree is deleted. New nodes and copies get the current
// opt_pass_number as stamp. The opt_simplify functions pass a node to its hook and hand it back
// unchanged when none is installed.
OptState opt_state;
WalkState walk_state;
WalkRule walk_handler_table[IL_OPCODE_COUNT];
RuleHooks opt_rule_hooks;

// Level 1 has one walk and does not set OPT_STAGE_TWO, so the level itself makes that walk late.
bool opt_walk_is_late() { return (opt_state.pass_flags & OPT_STAGE_TWO) || opt_state.level <= 1; }

// Depth 0 is the parent pushed last. With three on the stack, depth 2 gives the outermost and
// depth 3 gives null.
IlNode *walk_parent(int depth) {
  const auto &stack = walk_state.parent_stack;
  if (depth < 0 || static_cast<size_t>(depth) >= stack.size())
    return nullptr;
  return stack[stack.size() - 1 - static_cast<size_t>(depth)];
}

IlNode *opt_simplify_unary(IlNode *node) {
  return opt_rule_hooks.simplify_unary ? opt_rule_hooks.simplify_unary(node) : node;
}

IlNode *opt_simplify_float_binary(IlNode *node) {
  return opt_rule_hooks.simplify_float_binary ? opt_rule_hooks.simplify_float_binary(node) : node;
}

IlNode *opt_simplify_const_operand(IlNode *node) {
  return opt_rule_hooks.simplify_const_operand ? opt_rule_hooks.simplify_const_operand(node) : node;
}

IlNode *opt_simplify_address(IlNode *node) {
  return opt_rule_hooks.simplify_address ? opt_rule_hooks.simplify_address(node) : node;
}

bool opt_is_int_type(uint8_t t) { return t == 2 || t == 4 || t == 5 || t == 6 || t == 22; }

IlNode *opt_new_node(uint8_t opcode, uint8_t data_type, int32_t size, IlNode *op1, IlNode *op2) {
  IlNode *n = il_new_node(opcode, 2);
  n->data_type = data_type;
  n->size = size;
  n->use_count = n->ref_count = 1;
  n->line = walk_state.cur_line;
  // Each operand gains a use for the new node, and the caller's own use stays. rb_node takes that
  // gain back when the caller gives its use away. A null op1 ends the loop, so op2 counts only
  // together with op1.
  for (IlNode *op : {op1, op2}) {
    if (op == nullptr)
      break;
    n->operands[n->operand_count++] = op;
    ++op->use_count;
    ++op->ref_count;
  }
  il_compute_height(n);
  n->pass_stamp = opt_pass_number;
  return n;
}

IlNode *opt_new_const(uint8_t data_type, int32_t size, int64_t value) {
  IlNode *n = opt_new_node(27, data_type, size, nullptr);
  // Splits the value into words: -2 gives 0xFFFFFFFE low and 0xFFFFFFFF high.
  n->value1 = static_cast<int32_t>(static_cast<uint64_t>(value));
  n->value2 = static_cast<int32_t>(static_cast<uint64_t>(value) >> 32);
  il_normalize_constant(n);
  return n;
}

int64_t opt_const_value(const IlNode *c) {
  // Below 8 bytes the low word holds the value, whatever the high word says.
  if (c->size > 0 && c->size < 8) {
    uint32_t low = static_cast<uint32_t>(c->value1);
    // Type 6 extends with zeros and other types with the sign: a low byte of 0xFF reads as 255 or
    // as -1.
    if (c->size == 1)
      return c->data_type == 6 ? int64_t{uint8_t(low)} : int64_t{int8_t(low)};
    if (c->size == 2)
      return c->data_type == 6 ? int64_t{uint16_t(low)} : int64_t{int16_t(low)};
    return c->data_type == 6 ? int64_t{low} : int64_t{static_cast<int32_t>(low)};
  }
  // The low word goes through uint32_t so that its sign cannot spill into the high half: words -1
  // and 0 give 4294967295.
  return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(c->value2)) << 32) |
                              static_cast<uint32_t>(c->value1));
}

bool opt_is_const(const IlNode *node, int64_t value) {
  return node != nullptr && node->opcode == 27 && opt_const_value(node) == value;
}

// Call before changing a node that others may hold. The caller's use moves to the copy, while the
// operands stay shared and gain the copy as a holder.
IlNode *opt_unshare(IlNode *node) {
  if (node->use_count <= 1)
    return node;
  IlNode *copy = il_new_node(node->opcode, node->operand_count);
  il_copy_node(copy, node);
  copy->next = copy->prev = nullptr;
  for (int i = 0; i < copy->operand_count; ++i)
    if (copy->operands[i] != nullptr) {
      ++copy->operands[i]->use_count;
      ++copy->operands[i]->ref_count;
    }
  copy->use_count = copy->ref_count = 1;
  copy->pass_stamp = opt_pass_number;
  --node->use_count;
  --node->ref_count;
  return copy;
}

void opt_set_operand(IlNode *node, int index, IlNode *value) {
  IlNode *old = node->operands[index];
  if (old == value)
    return;
  // Taken before the old operand is deleted, because `value` may sit inside that tree, as when x +
  // 0 gives way to x.
  ++value->use_count;
  ++value->ref_count;
  node->operands[index] = value;
  if (old != nullptr)
    opt_delete_tree(old, false, false);
  il_compute_height(node);
}

// Adds a use to `replacement` for the slot it fills. A node that already carries that use belongs
// in rb_replace_owned instead.
IlNode *walk_replace(IlNode *old_node, IlNode *replacement) {
  if (old_node == replacement)
    return replacement;
  opt_place_shared_except(old_node, replacement, nullptr, nullptr);
  ++replacement->use_count;
  ++replacement->ref_count;
  opt_delete_tree(old_node, false, false);
  return replacement;
}
