// Tree adjustments made after the last Walk: private copies of small shared
// constants, tree heights, chains of one operator put in order of use, the
// order of register-value definitions, and parameters replaced by the
// temporaries that hold them.
#include "opt/cse.h"

#include "driver/timer.h"
#include "il/il.h"
#include "opt/driver.h"
#include "opt/lists.h"
#include "opt/rules.h"
#include "opt/tree_utils.h"
#include "opt/walk.h"
#include "symbols/symbol.h"

#include <vector>

namespace {

constexpr int8_t PHASE_TREE_ADJUST = 40;
constexpr uint32_t STORE_OF_REGISTER_PARM = 0x10000000;
constexpr uint32_t DEF_PINNED = 0x00000010;

bool transparent(const IlNode *s) { return il_attr_table[s->opcode].attributes & IL_TRANSPARENT; }
bool is_register_def(const IlNode *s) { return s != nullptr && s->opcode == 131; }
bool is_call(const IlNode *n) { return n->opcode == 39 || n->opcode == 41; }

bool zero_or_minus_one(const IlNode *c) {
  return (c->value1 == 0 && c->value2 == 0) || (c->value1 == -1 && c->value2 == -1);
}

bool is_zero(const IlNode *c) { return c->opcode == 27 && c->value1 == 0 && c->value2 == 0; }

// Gives the constant in slot `i` of `node` a copy of its own.
IlNode *private_copy(IlNode *node, int i) {
  IlNode *shared = node->operands[i];
  IlNode *copy = il_new_node(27, 0);
  il_copy_node(copy, shared);
  copy->use_count = copy->ref_count = 1;
  --shared->use_count;
  --shared->ref_count;
  node->operands[i] = copy;
  return copy;
}

bool next_store_shares(const IlNode *store, const IlNode *constant) {
  if (store->opcode != 12 && store->opcode != 26)
    return false;
  const IlNode *next = il_next_real_stmt(const_cast<IlNode *>(store));
  return next != nullptr && (next->opcode == 12 || next->opcode == 26) && next->operand_count > 0 &&
         next->operands[0] == constant;
}

bool keeps_constant_shared(const IlNode *node, const IlNode *constant) {
  return zero_or_minus_one(constant) || constant->use_count > 5 || node->opcode == 131 ||
         next_store_shares(node, constant);
}

// A comparison with a shared zero keeps sharing it only where the compared
// value is a plain load used once.
void unshare_compared_zero(IlNode *node) {
  if (!(il_attr_table[node->opcode].attributes & IL_RELATIONAL) || node->operand_count != 2)
    return;
  IlNode *zero = node->operands[0];
  if (!is_zero(zero) || zero->use_count <= 1)
    return;
  const IlNode *other = node->operands[1];
  bool plain = other->use_count <= 1 && (other->opcode == 30 || other->opcode == 6);
  if (plain && (node->opcode == 18 || node->opcode == 23))
    plain = node->size == 1 && !(other->opcode == 44 && other->use_count == 1);
  if (!plain)
    private_copy(node, 0);
}

// An operation whose parent stores its result back where one operand was
// loaded from: it can work on memory in place.
bool works_in_place(const IlNode *node, const IlNode *parent) {
  for (int i = 0; i < node->operand_count; ++i) {
    const IlNode *op = node->operands[i];
    if (parent->opcode == 12 && op->opcode == 30 && op->symbol == parent->symbol &&
        op->size == parent->size && op->value2 == parent->value2)
      return true;
    if (parent->opcode == 26 && op->opcode == 6 && parent->operand_count > 1 &&
        op->operands[0] == parent->operands[1] && op->symbol == parent->symbol &&
        op->size == parent->size && op->value2 == parent->value2)
      return true;
  }
  return false;
}

bool chain_checked(const IlNode *node, uint8_t opcode) {
  if (node->opcode != opcode)
    return false;
  if (opt_overflow_check_applies(node))
    return true;
  for (int i = 0; i < node->operand_count; ++i)
    if (node->operands[i]->use_count == 1 && chain_checked(node->operands[i], opcode))
      return true;
  return false;
}

// The top of an integer chain of one associative operator puts its leaves in
// order of use, the most used deepest.
void reorder_chain(IlNode *node, const IlNode *parent) {
  if (!(il_attr_table[node->opcode].attributes & IL_ASSOCIATIVE) || node->operand_count != 2 ||
      node->data_type == 11 || parent == nullptr)
    return;
  // A checked sum may overflow in one order and not in another.
  if (chain_checked(node, node->opcode))
    return;
  if (parent->opcode == node->opcode && parent->use_count <= 1)
    return;
  if (works_in_place(node, parent))
    return;
  int count = 0;
  opnd_chain_reorder(node, &count);
}

bool reads_register(const IlNode *tree, const IlSymbol *symbol, int32_t reg) {
  if (tree->opcode == 130 && (tree->symbol == symbol || tree->value1 == reg))
    return true;
  for (int i = 0; i < tree->operand_count; ++i)
    if (tree->operands[i] != nullptr && reads_register(tree->operands[i], symbol, reg))
      return true;
  return false;
}

void collect(const IlNode *tree, std::vector<const IlNode *> &loads,
             std::vector<const IlNode *> &calls) {
  if (tree->opcode == 6 || tree->opcode == 30)
    loads.push_back(tree);
  if (is_call(tree))
    calls.push_back(tree);
  for (int i = 0; i < tree->operand_count; ++i)
    if (tree->operands[i] != nullptr)
      collect(tree->operands[i], loads, calls);
}

bool call_may_write(const IlNode *call, const IlNode *load) {
  auto *writes =
      call->attach_kind == ATTACH_ALIAS_LIST ? static_cast<ListCell *>(call->attach) : nullptr;
  if (writes == nullptr)
    return true;
  if (load->attach_kind == ATTACH_ALIAS_LIST) {
    for (auto *c = static_cast<ListCell *>(load->attach); c != nullptr; c = c->next)
      if ((c->flags & ALIAS_READ) &&
          opt_symbol_written_in(static_cast<IlSymbol *>(c->value), writes))
        return true;
    return false;
  }
  return load->symbol == nullptr || opt_symbol_written_in(load->symbol, writes);
}

bool loads_survive(const std::vector<const IlNode *> &loads,
                   const std::vector<const IlNode *> &calls) {
  for (const IlNode *c : calls)
    for (const IlNode *l : loads)
      if (call_may_write(c, l))
        return false;
  return true;
}

// Whether two statements may be evaluated in either order.
bool trees_independent(const IlNode *a, const IlNode *b) {
  std::vector<const IlNode *> loads_a, calls_a, loads_b, calls_b;
  collect(a, loads_a, calls_a);
  collect(b, loads_b, calls_b);
  // Two calls keep their order.
  if (!calls_a.empty() && !calls_b.empty())
    return false;
  return loads_survive(loads_a, calls_b) && loads_survive(loads_b, calls_a);
}

bool may_move_above(const IlNode *q, const IlNode *r) {
  if ((r->flags & DEF_PINNED) || r->height >= q->height || r->value1 == q->value1)
    return false;
  if (reads_register(q, r->symbol, r->value1) || reads_register(r, q->symbol, q->value1))
    return false;
  return trees_independent(q, r);
}

void substitute_homes(IlNode *node) {
  if (node->opcode == 12 && (node->flags & STORE_OF_REGISTER_PARM)) {
    if (ParamExt *p = node->symbol != nullptr ? node->symbol->param() : nullptr;
        p != nullptr && p->home != nullptr)
      node->symbol = p->home;
    node->pass_stamp = opt_pass_number;
    return;
  }
  for (int i = 0; i < node->operand_count; ++i)
    if (node->operands[i] != nullptr && node->operands[i]->pass_stamp < opt_pass_number)
      substitute_homes(node->operands[i]);
  if (ParamExt *p = node->symbol != nullptr ? node->symbol->param() : nullptr;
      p != nullptr && p->home != nullptr)
    node->symbol = p->home;
  node->pass_stamp = opt_pass_number;
}

} // namespace

void opt_order_register_stores(IlBlock *block) {
  for (IlNode *s = il_skip_transparent(block->first); s != nullptr;) {
    IlNode *next = il_next_real_stmt(s);
    if (!is_register_def(s) || !is_register_def(next)) {
      s = next;
      continue;
    }
    // s starts a run; insert each later definition of the run by height.
    IlNode *run_first = s;
    IlNode *q = next;
    while (is_register_def(q)) {
      IlNode *after = il_next_real_stmt(q);
      for (IlNode *r = il_prev_real_stmt(q);
           r != nullptr && is_register_def(r) && may_move_above(q, r); r = il_prev_real_stmt(q)) {
        bool r_was_run_first = r == run_first;
        il_unlink_stmt(q, block);
        bool r_was_block_first = block->first == r;
        il_insert_before(q, r);
        if (r_was_block_first)
          block->first = q;
        if (r_was_run_first) {
          run_first = q;
          break;
        }
      }
      q = after;
    }
    s = q;
  }
}

void opt_adjust_tree(IlNode *node, IlNode *parent, IlBlock *block) {
  for (int i = 0; i < node->operand_count; ++i) {
    IlNode *op = node->operands[i];
    if (op == nullptr || op->pass_stamp >= opt_pass_number)
      continue;
    if (op->opcode == 27 && op->use_count > 1 && !keeps_constant_shared(node, op))
      op = private_copy(node, i);
    opt_adjust_tree(op, node, block);
  }
  il_compute_height(node);
  unshare_compared_zero(node);
  reorder_chain(node, parent);
  if (parent == nullptr)
    opt_share_branch_compare(node, block);
  node->pass_stamp = opt_pass_number;
}

void pass_adjust_trees(IlBlock *first) {
  timer_phase_begin(&phase_timer, PHASE_TREE_ADJUST);
  ++opt_pass_number;
  for (IlBlock *b = first; b != nullptr; b = b->next)
    for (IlNode *s = b->first; s != nullptr; s = s->next) {
      il_prefetch_ahead(s);
      if (!transparent(s) || s->opcode == 132)
        substitute_homes(s);
    }
  timer_phase_end(&phase_timer, PHASE_TREE_ADJUST);
}

void adjust_trees_install() {
  opt_phases.order_register_stores = opt_order_register_stores;
  opt_phases.adjust_tree = opt_adjust_tree;
  opt_phases.merge_register_values = opt_merge_register_values;
  opt_phases.adjust_trees = pass_adjust_trees;
}
