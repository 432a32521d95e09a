// The Walk's rules for branches, jumps, returns, indirect jumps, switches and
// labels.
#include "driver/options.h"
#include "flow_build.h"
#include "il/il.h"
#include "opt/expr_rules.h"
#include "opt/flow_rules.h"
#include "opt/label_table.h"
#include "opt/lists.h"
#include "opt/rules.h"
#include "opt/tree_utils.h"
#include "rule_build.h"
#include "symbols/static_data.h"
#include "symbols/symbol.h"

#include <algorithm>
#include <vector>

namespace {

bool labelled_branch(const IlNode *s) { return s->opcode >= 8 && s->opcode <= 10; }

// The real statement before `s` in its list, or null.
IlNode *prev_real(IlNode *s, const IlBlock *block) {
  while (s != nullptr && s != block->first) {
    s = s->prev;
    if (!flow_is_transparent(s))
      return s;
  }
  return nullptr;
}

// Deletes the statements after `s` in its block that are not transparent.
void delete_tail(IlNode *s, bool keep_loop_branches) {
  for (IlNode *t = s->next; t != nullptr;) {
    IlNode *next = t->next;
    if (flow_is_transparent(t)) {
      t = next;
      continue;
    }
    if (keep_loop_branches && labelled_branch(t) && !(opt_state.pass_flags & OPT_AFTER_LOOPS) &&
        !walk_state.tracking_on && (flow_label_flags(t->symbol) & LABEL_LOOP_HEAD)) {
      t = next;
      continue;
    }
    if (t->opcode == 131 && next != nullptr && next->opcode == 132) {
      IlNode *after = next->next;
      opt_delete_tree(next, true, false);
      next = after;
    }
    opt_delete_tree(t, true, false);
    t = next;
  }
}

// The condition of a branch through a single-use widening conversion.
IlNode *bit_test_of(IlNode *cond) {
  if (cond->opcode == 65 && cond->use_count == 1 && cond->operand_count == 1) {
    IlNode *v = cond->operands[0];
    uint8_t t = v->data_type;
    if (v->size <= cond->size && t != 9 && t != 10 && t != 11 && t != 30 && t != 31 && t != 32 &&
        t != 41)
      return v;
  }
  return cond;
}

// (y >> k) & m tested by a branch becomes y & (m << k); two adjacent branches
// if true to one label on masks of one value test their masks together.
void merge_bit_tests(IlNode *s) {
  IlNode *cond = s->operands[0];
  IlNode *t = bit_test_of(cond);
  if (t->opcode != 44 || t->use_count != 1 || t->operand_count != 2 || t->operands[0]->opcode != 27)
    return;
  IlNode *shift = t->operands[1];
  if (shift->opcode == 51 && shift->operand_count == 2 && shift->operands[0]->opcode == 27) {
    int64_t k = opt_const_value(shift->operands[0]) & 63;
    IlNode *m = opt_unshare(t->operands[0]);
    t->operands[0] = m;
    uint64_t mask = static_cast<uint64_t>(opt_const_value(m)) << k;
    m->value1 = static_cast<int32_t>(mask);
    m->value2 = static_cast<int32_t>(mask >> 32);
    il_normalize_constant(m);
    opt_set_operand(t, 1, shift->operands[1]);
    if (t != cond) {
      opt_set_operand(s, 0, t);
      cond = t;
    }
  }
  if (s->opcode != 9)
    return;
  IlNode *p = prev_real(s, walk_state.cur_block);
  if (p == nullptr || p->opcode != 9 || p->symbol != s->symbol)
    return;
  IlNode *pt = bit_test_of(p->operands[0]);
  if (pt->opcode != 44 || pt->operand_count != 2 || pt->operands[0]->opcode != 27 ||
      pt->operands[1] != t->operands[1])
    return;
  IlNode *m = opt_unshare(t->operands[0]);
  t->operands[0] = m;
  uint64_t mask = static_cast<uint64_t>(opt_const_value(m)) |
                  static_cast<uint64_t>(opt_const_value(pt->operands[0]));
  m->value1 = static_cast<int32_t>(mask);
  m->value2 = static_cast<int32_t>(mask >> 32);
  il_normalize_constant(m);
  opt_delete_tree(p, true, false);
}

// Turns a conditional branch into an unconditional jump.
void become_jump(IlNode *s) {
  IlNode *cond = s->operands[0];
  s->operands[0] = nullptr;
  s->operand_count = 0;
  s->opcode = 10;
  s->height = 1;
  opt_delete_tree(cond, false, false);
}

// One reference on `label` from `s`, remembered so that deleting `s` gives it back.
void add_ref(IlNode *s, IlSymbol *label) {
  label_table_add(label, nullptr, 1, 1);
  walk_state.counted_refs[s].push_back(label);
}

void add_target_ref(IlNode *s) {
  if (walk_state.tracking_on && s->symbol != nullptr)
    add_ref(s, s->symbol);
}

// A return that starts its block after a block ending in a return: the earlier
// return goes and its block falls into this one.
void drop_return_before(IlNode *s) {
  IlBlock *b = walk_state.cur_block;
  if (b == nullptr || b == walk_first_block() || il_first_real_stmt(b->first) != s)
    return;
  IlBlock *prev = b->prev;
  IlNode *p = flow_last_real(prev);
  if (p == nullptr || p->opcode != 31 || p->value1 == 1)
    return;
  if (p != prev->first && p->prev->opcode == 77)
    return;
  opt_delete_tree(p, true, false);
  if (walk_state.tracking_on && (b->first->opcode == 33 || b->first->opcode == 63) &&
      b->first->symbol != nullptr)
    label_table_add(b->first->symbol, nullptr, 1, 0);
}

// Whether the first real statement after `label` is a return.
bool jumps_to_return(const IlSymbol *label) {
  IlBlock *target = nullptr;
  for (IlBlock *b = walk_first_block(); target == nullptr && b != nullptr; b = b->next)
    if (b->first != nullptr && b->first->opcode == 33 && b->first->symbol == label)
      target = b;
  if (target == nullptr || target->first == nullptr)
    return false;
  IlNode *r = il_first_real_stmt(target->first);
  return r != nullptr && r->opcode == 31;
}

bool next_block_starts_with(IlSymbol *label) {
  IlBlock *next = walk_state.cur_block != nullptr ? walk_state.cur_block->next : nullptr;
  return next != nullptr && next->first != nullptr &&
         (next->first->opcode == 33 || next->first->opcode == 63) && next->first->symbol == label;
}

// The previous statement of the block that is not transparent, else the
// block's first statement; null before the first.
IlNode *prev_nontransparent(IlNode *s, const IlBlock *block) {
  while (s != block->first) {
    s = s->prev;
    if (s == block->first || !flow_is_transparent(s))
      return s;
  }
  return nullptr;
}

// A tree that another statement may have evaluated first: its value on
// another path would be another one.
bool holds_shared_value(const IlNode *n) {
  if (n->use_count > 1 && n->opcode != 27 && n->opcode != 29)
    return true;
  for (int i = 0; i < n->operand_count; ++i)
    if (n->operands[i] != nullptr && holds_shared_value(n->operands[i]))
      return true;
  return false;
}

// A block that starts with a label and ends, after a call that never returns,
// in a return of kind 1; the callee, or null.
IlSymbol *return_path_callee(const IlBlock *b) {
  if (b->first == nullptr || b->first->opcode != 33 || b->first->symbol == nullptr)
    return nullptr;
  IlNode *r = flow_last_real(b);
  if (r == nullptr || r->opcode != 31 || r->value1 != 1)
    return nullptr;
  IlNode *p = prev_nontransparent(r, b);
  if (p == nullptr)
    return nullptr;
  const IlNode *call = p->opcode == 52 && p->operand_count > 0 ? p->operands[0] : p;
  if (call->opcode != 39 && call->opcode != 41)
    return nullptr;
  return call->symbol;
}

// Whether the two blocks hold equal statements from their labels to their
// returns, none of them reading a value that a statement before may have
// evaluated.
bool same_return_path(const IlBlock *a, const IlBlock *b) {
  IlNode *x = flow_last_real(a);
  IlNode *y = flow_last_real(b);
  for (;;) {
    if (x == a->first || y == b->first)
      return x == a->first && y == b->first;
    if (!il_trees_equal(x, y) || holds_shared_value(x) || holds_shared_value(y))
      return false;
    x = prev_nontransparent(x, a);
    y = prev_nontransparent(y, b);
    if (x == nullptr || y == nullptr)
      return false;
  }
}

// Blocks at the end of the procedure that leave it by the same calls and
// return: a branch to an earlier one goes to the later one, so that the
// earlier one may go once nothing reaches it.
void merge_return_paths(IlBlock *first) {
  WalkState &ws = walk_state;
  std::vector<IlBlock *> kept;
  // The last block holds the procedure's exit.
  IlBlock *last = first->prev;
  if (last != first && return_path_callee(last) == nullptr)
    last = last->prev;
  for (IlBlock *b = last; b != nullptr && b != first; b = b->prev) {
    IlSymbol *callee = return_path_callee(b);
    if (callee == nullptr)
      break;
    IlBlock *same = nullptr;
    for (IlBlock *later : kept)
      if (return_path_callee(later) == callee && same_return_path(b, later)) {
        same = later;
        break;
      }
    if (same == nullptr)
      kept.push_back(b);
    else
      ws.ret_tail_map[b->first->symbol] = same->first->symbol;
  }
}

// The first `limit` statements after `s` in its block that are not
// transparent (the rules look at two or three: a long block is not walked
// to its end for each branch in it).
std::vector<IlNode *> real_after(IlNode *s, size_t limit) {
  std::vector<IlNode *> out;
  for (IlNode *t = s->next; t != nullptr && out.size() < limit; t = t->next)
    if (!flow_is_transparent(t))
      out.push_back(t);
  return out;
}

// The block after the current one when it starts with `label`.
IlBlock *next_block_of(const IlSymbol *label) {
  IlBlock *next = walk_state.cur_block != nullptr ? walk_state.cur_block->next : nullptr;
  if (next == nullptr || next->first == nullptr || next->first->opcode != 33 ||
      next->first->symbol != label)
    return nullptr;
  return next;
}

bool is_power_of_two_const(const IlNode *n) {
  if (n->opcode != 27)
    return false;
  int64_t v = opt_const_value(n);
  return v > 0 && (v & (v - 1)) == 0;
}

// A condition cheap enough to compute on every path: low, of small integers,
// without memory reads through addresses, divisions or calls.
bool cond_is_cheap(const IlNode *n) {
  if (n->height >= 5 || n->size >= 5)
    return false;
  switch (n->data_type) {
  case 9:
  case 10:
  case 11:
  case 30:
  case 31:
  case 32:
  case 41:
    return false;
  default:
    break;
  }
  switch (n->opcode) {
  case 6:
  case 14:
  case 15:
  case 95:
  case 79:
  case 39:
  case 41:
    return false;
  case 16:
    if (!is_power_of_two_const(n->operands[0]) && !is_power_of_two_const(n->operands[1]))
      return false;
    break;
  default:
    break;
  }
  for (int i = 0; i < n->operand_count; ++i)
    if (n->operands[i] != nullptr && !cond_is_cheap(n->operands[i]))
      return false;
  return true;
}

// A store of a 1-, 2- or 4-byte integer variable that nothing else observes.
bool plain_int_store(const IlNode *s) {
  if (s->opcode != 12 || s->operand_count != 1 || s->symbol == nullptr || s->size > 4 ||
      (s->data_type != 5 && s->data_type != 6) || (s->flags & NODE_PINNED_STORE))
    return false;
  return !(s->symbol->storage_attributes & (0x02000000 | 0x08000000));
}

// A store of an address into a 4-byte variable that may count through it.
bool address_counter_store(const IlNode *s) {
  if (s->opcode != 12 || s->operand_count != 1 || s->symbol == nullptr || s->size != 4 ||
      s->data_type != 4 || (s->flags & NODE_PINNED_STORE))
    return false;
  return !(s->symbol->storage_attributes & (0x02000000 | 0x08000000));
}

bool same_location(const IlNode *a, const IlNode *b) {
  return a->symbol == b->symbol && a->value2 == b->value2 && a->size == b->size &&
         a->data_type == b->data_type;
}

// The branch's condition as 0 or 1, true when the branch is taken (or, with
// `when_not_taken`, when it is not), in the store's type and size; consumes
// the branch's use of the condition.
IlNode *condition_value(IlNode *b, bool when_not_taken, const IlNode *store) {
  IlNode *cond = b->operands[0];
  b->operands[0] = nullptr;
  b->operand_count = 0;
  // Branch if true (9) is taken when the condition holds.
  bool negate = (b->opcode == 9) == when_not_taken;
  IlNode *v = cond;
  if ((il_attr_table[cond->opcode].attributes & IL_RELATIONAL) && cond->use_count == 1) {
    if (negate)
      cond->opcode = il_negate_relation(cond->opcode);
  } else {
    v = rb_node(negate ? 18 : 23, 5, 4, opt_new_const(cond->data_type, cond->size, 0), cond);
  }
  v->data_type = store->data_type;
  v->size = store->size;
  return v;
}

// if (c) goto L; x = x +- 1; L: becomes x = x +- (c as 0 or 1).
bool branch_to_increment(IlNode *b) {
  IlBlock *target = next_block_of(b->symbol);
  std::vector<IlNode *> after = real_after(b, 2);
  if (target == nullptr || after.size() != 1 || !cond_is_cheap(b->operands[0]))
    return false;
  IlNode *s = after[0];
  if (!plain_int_store(s))
    return false;
  IlNode *v = s->operands[0];
  if (v->opcode != 5 || v->use_count != 1 || v->operand_count != 1 ||
      (v->value1 != 1 && v->value1 != -1))
    return false;
  IlNode *x = v->operands[0];
  if (x->opcode != 30 || x->use_count != 1 || !same_location(x, s))
    return false;
  const bool up = v->value1 == 1;
  IlNode *c = condition_value(b, true, s);
  // Subtraction computes its second operand minus its first.
  IlNode *sum = rb_node(up ? 13 : 17, s->data_type, s->size, c, rb_take(x));
  sum->pass_stamp = 0; // walked with the store: the load of x is a read
  opt_set_operand(s, 0, sum);
  il_release_node(sum, false);
  return true;
}

// if (c) goto L; x = K1; goto M; L: x = K2; M: becomes x = K1 when both are
// one value, else x = min(K1, K2) + (c as 0 or 1) when they are one apart.
bool branch_to_select(IlNode *b) {
  IlBlock *target = next_block_of(b->symbol);
  std::vector<IlNode *> after = real_after(b, 3);
  if (target == nullptr || after.size() != 2 || !cond_is_cheap(b->operands[0]))
    return false;
  IlNode *s1 = after[0];
  IlNode *jump = after[1];
  if (!plain_int_store(s1) || s1->operands[0]->opcode != 27 || jump->opcode != 10 ||
      jump->symbol == nullptr)
    return false;
  std::vector<IlNode *> there = real_after(target->first, 3);
  if (there.empty() || there.size() > 2)
    return false;
  IlNode *s2 = there[0];
  if (!plain_int_store(s2) || !same_location(s1, s2) || s2->operands[0]->opcode != 27)
    return false;
  if (there.size() == 2
          ? there[1]->opcode != 10 || there[1]->symbol != jump->symbol
          : !(target->next != nullptr && target->next->first != nullptr &&
              target->next->first->opcode == 33 && target->next->first->symbol == jump->symbol))
    return false;
  const int64_t k1 = opt_const_value(s1->operands[0]);
  const int64_t k2 = opt_const_value(s2->operands[0]);
  if ((k1 < 0 && k2 > 0) || (k1 > 0 && k2 < 0))
    return false;
  if (k1 == k2) {
    if (opt_tree_has_side_effect(b->operands[0]))
      return false;
    opt_delete_tree(b->operands[0], false, false);
    b->operands[0] = nullptr;
    b->operand_count = 0;
    return true;
  }
  if (k1 - k2 != 1 && k2 - k1 != 1)
    return false;
  const int64_t base = std::min(k1, k2);
  // The larger constant is stored on the taken path when K2 is larger.
  IlNode *c = condition_value(b, k1 > k2, s1);
  IlNode *value = c;
  if (base == 1 || base == -1) {
    value = rb_node(5, s1->data_type, s1->size, c);
    value->value1 = static_cast<int32_t>(base);
  } else if (base != 0) {
    value = rb_node(13, s1->data_type, s1->size, opt_new_const(s1->data_type, s1->size, base), c);
  }
  value->pass_stamp = 0;
  opt_set_operand(s1, 0, value);
  il_release_node(value, false);
  return true;
}

// True when a statement of the procedure other than `own` and `except` names
// `label` (a branch, a switch case, its address).
bool label_named_elsewhere(const IlSymbol *label, const IlNode *own, const IlNode *except) {
  for (IlBlock *b = walk_first_block(); b != nullptr; b = b->next)
    for (IlNode *s = b->first; s != nullptr; s = s->next)
      if (s != own && s != except && flow_names_label(s, label))
        return true;
  return false;
}

// A load of the counter stored by `step`.
bool counter_load(const IlNode *n, const IlNode *step) {
  return n->opcode == 30 && same_location(n, step);
}

// The step of `step` (a store of the counter plus or minus 1), or 0.
int counter_step(const IlNode *step) {
  const IlNode *v = step->operands[0];
  if (v->opcode == 5 && v->operand_count == 1 && counter_load(v->operands[0], step) &&
      (v->value1 == 1 || v->value1 == -1))
    return v->value1;
  // Before the Walk reaches it, a pointer's step is still an address add.
  if ((v->opcode == 13 || (v->opcode == 94 && step->data_type == 4)) && v->operand_count == 2)
    for (int k = 0; k < 2; ++k) {
      const IlNode *c = v->operands[k];
      if (c->opcode == 27 && counter_load(v->operands[1 - k], step) &&
          (opt_is_const(c, 1) || opt_is_const(c, -1)))
        return static_cast<int>(opt_const_value(c));
    }
  return 0;
}

// Relation `op` between its second operand `x` and its first `y`.
bool relation_holds(uint8_t op, int64_t x, int64_t y) {
  switch (op) {
  case 18:
    return x == y;
  case 19:
    return x >= y;
  case 20:
    return x > y;
  case 21:
    return x <= y;
  case 22:
    return x < y;
  default:
    return x != y;
  }
}

// L: i = i +- 1; if (i rel K) goto L; after i = V: the value i leaves the
// loop with, when the loop surely ends without wrapping around.
// With `base`, the counter holds addresses of that symbol and V, K and the
// final value are offsets from it.
bool empty_loop_final(const IlNode *t, const IlNode *step, int s, int64_t v, const IlSymbol *base,
                      int64_t *final) {
  const IlNode *cond = t->operands[0];
  if (!(il_attr_table[cond->opcode].attributes & IL_RELATIONAL) || cond->opcode < 18 ||
      cond->opcode > 23 || cond->operand_count != 2)
    return false;
  // The bound's offset from `base`: an address of it, or still an address add
  // of a constant to one.
  int64_t offset = 0;
  auto bound = [&](const IlNode *n) {
    if (base == nullptr)
      return n->opcode == 27 && n->data_type == step->data_type;
    auto is_base = [&](const IlNode *a) {
      return a->opcode == 29 && a->operand_count == 0 && a->symbol == base &&
             a->data_type == step->data_type;
    };
    if (is_base(n)) {
      offset = n->value2;
      return true;
    }
    if (n->opcode != 94 || n->operand_count != 2)
      return false;
    for (int k = 0; k < 2; ++k)
      if (n->operands[k]->opcode == 27 && is_base(n->operands[1 - k])) {
        offset = int64_t{n->operands[1 - k]->value2} + opt_const_value(n->operands[k]);
        return true;
      }
    return false;
  };
  int counter = -1;
  for (int k = 0; k < 2; ++k)
    if (counter_load(cond->operands[k], step) && bound(cond->operands[1 - k]))
      counter = k;
  if (counter < 0)
    return false;
  // Offsets within one object compare as signed numbers do.
  const bool is_signed = step->data_type == 5 || base != nullptr;
  const int bits = 8 * step->size;
  const int64_t lo = is_signed ? -(int64_t{1} << (bits - 1)) : 0;
  const int64_t hi = is_signed ? (int64_t{1} << (bits - 1)) - 1 : (int64_t{1} << bits) - 1;
  const IlNode *kn = cond->operands[1 - counter];
  int64_t k = base != nullptr ? offset : opt_const_value(kn);
  if (!is_signed)
    k &= hi;
  if (k < lo || k > hi)
    return false;
  // Taken means round again.
  auto taken = [&](int64_t i) {
    bool r = counter == 1 ? relation_holds(cond->opcode, i, k) : relation_holds(cond->opcode, k, i);
    return r == (t->opcode == 9);
  };
  // The truth of a relation with K is the same over i < K, i = K and i > K,
  // so from one step past V it is enough to visit those stretches in order.
  int64_t i = v + s;
  for (int round = 0; round < 4; ++round) {
    if (i < lo || i > hi)
      return false;
    if (!taken(i)) {
      *final = i;
      return true;
    }
    if (s > 0)
      i = i < k ? k : i == k ? k + 1 : hi + 1;
    else
      i = i > k ? k : i == k ? k - 1 : lo - 1;
  }
  return false;
}

// An empty counting loop after a constant start: only the store of the value
// it ends with stays.
void walk_empty_count_loop(IlNode *label_stmt) {
  IlBlock *b = walk_state.cur_block;
  IlBlock *first = walk_first_block();
  // The first block's previous link names the last block.
  if (b == nullptr || b->first != label_stmt || b == first)
    return;
  IlBlock *head = b->prev;
  IlSymbol *label = label_stmt->symbol;
  std::vector<IlNode *> body = real_after(label_stmt, 2);
  // What follows the branch back in the block runs once the loop is done.
  if (body.size() < 2)
    return;
  IlNode *step = body[0];
  IlNode *t = body[1];
  if ((t->opcode != 8 && t->opcode != 9) || t->symbol != label ||
      !(plain_int_store(step) || address_counter_store(step)) || step->size > 4)
    return;
  const int s = counter_step(step);
  if (s == 0)
    return;
  // The start store: the last real statement before the loop, past the head
  // label when the head block holds nothing else.
  IlNode *start = flow_last_real(head);
  if (start == nullptr || start == head->first) {
    if (head == first)
      return;
    start = flow_last_real(head->prev);
  }
  if (start == nullptr || start->opcode != 12 || start->operand_count != 1 ||
      !same_location(start, step))
    return;
  IlNode *from = start->operands[0];
  const IlSymbol *base = nullptr;
  if (from->opcode == 29 && from->operand_count == 0 && from->symbol != nullptr &&
      address_counter_store(step))
    base = from->symbol;
  else if (from->opcode != 27 || !plain_int_store(step))
    return;
  // Nothing but the fall-through may enter the loop or its head.
  if (label_named_elsewhere(label, label_stmt, t) ||
      label_named_elsewhere(head->first->symbol, head->first, nullptr))
    return;
  int64_t final = 0;
  const int64_t v = base != nullptr ? from->value2 : opt_const_value(from);
  if (!empty_loop_final(t, step, s, v, base, &final))
    return;
  if (base != nullptr) {
    IlNode *addr = from;
    if (addr->use_count > 1) {
      addr = rb_copy_address(from);
      opt_set_operand(start, 0, addr);
      il_release_node(addr, false);
    }
    addr->value2 = static_cast<int32_t>(final);
  } else {
    IlNode *value = opt_new_const(start->data_type, start->size, final);
    opt_set_operand(start, 0, value);
    il_release_node(value, false);
  }
  opt_delete_tree(t, true, false);
  opt_delete_tree(step, true, false);
}

// Blocks `from` up to and with `to`, in list order.
std::vector<IlBlock *> block_range(IlBlock *from, IlBlock *to) {
  std::vector<IlBlock *> out;
  for (IlBlock *b = from; b != nullptr; b = b->next) {
    out.push_back(b);
    if (b == to)
      return out;
  }
  return {};
}

// A backward branch `b` closes a loop: branches from inside it to labels
// before it that the front end marks go through a landing block of their own
// after the loop, where code for leaving the loop can be put.
void walk_loop_exit_landing(IlNode *b) {
  IlBlock *cur = walk_state.cur_block;
  IlBlock *head = label_table_block(b->symbol);
  if (cur == nullptr || head == nullptr)
    return;
  std::vector<IlBlock *> loop = block_range(head, cur);
  if (loop.empty())
    return;
  for (IlBlock *x : loop) {
    const IlNode *f = x->first;
    if (f != nullptr && (f->opcode == 63 || (f->opcode == 33 && f->symbol != nullptr &&
                                             (flow_label_flags(f->symbol) & LABEL_BLOCKS_LANDING))))
      return;
  }
  // Only a branch to a marked label can leave for one before the loop: the
  // blocks before it are searched when the loop holds one.
  constexpr uint32_t marks = LABEL_BEFORE_LOOP | LABEL_BLOCKS_LANDING;
  bool marked_branch = false;
  for (IlBlock *x : loop)
    for (IlNode *s = x->first; s != nullptr && !marked_branch; s = s->next)
      marked_branch = labelled_branch(s) && (flow_label_flags(s->symbol) & marks);
  if (!marked_branch)
    return;
  std::vector<IlSymbol *> outside;
  for (IlBlock *x = walk_first_block(); x != nullptr && x != head; x = x->next) {
    const IlNode *f = x->first;
    if (f != nullptr && f->opcode == 33 && f->symbol != nullptr &&
        (flow_label_flags(f->symbol) & marks))
      outside.push_back(f->symbol);
  }
  if (outside.empty())
    return;
  IlBlock *after = cur; // the last block made so far
  bool walked = true;   // statements before `b` have been walked and counted
  for (IlBlock *x : loop)
    for (IlNode *s = x->first; s != nullptr; s = s->next) {
      if (s == b)
        walked = false;
      if (!labelled_branch(s) || s->symbol == nullptr ||
          std::find(outside.begin(), outside.end(), s->symbol) == outside.end())
        continue;
      if (after == cur && b->opcode != 10) {
        // The landing blocks are not to be entered by falling out of the loop.
        IlNode *last = flow_last_real(cur);
        if (last == nullptr || !flow_no_fallthrough(last)) {
          IlBlock *next = cur->next;
          IlSymbol *join = nullptr;
          if (next != nullptr && next->first != nullptr && next->first->opcode == 33)
            join = next->first->symbol;
          if (join == nullptr)
            return; // nothing to jump to; leave the loop as it is
          IlNode *j = il_new_jump(join);
          j->line = b->line;
          il_append_stmt(&cur->first, j);
          j->pass_stamp = opt_pass_number;
          add_ref(j, join);
        }
      }
      IlSymbol *target = s->symbol;
      IlSymbol *landing = sym_new_block_label();
      IlNode *lstmt = il_new_label_stmt(landing);
      lstmt->height = 1;
      lstmt->line = s->line;
      IlNode *jump = il_new_jump(target);
      jump->line = s->line;
      IlBlock *nb = il_new_block();
      nb->loop_depth = cur->loop_depth;
      il_append_stmt(&nb->first, lstmt);
      il_append_stmt(&nb->first, jump);
      flow_link_block_after(after, nb, walk_first_block());
      after = nb;
      s->symbol = landing;
      // The walk has passed the new block: count what it holds here. The
      // target keeps its reference, now taken by the landing jump.
      lstmt->pass_stamp = opt_pass_number;
      jump->pass_stamp = opt_pass_number;
      if (walk_state.tracking_on) {
        label_table_add(landing, nb, 0, 0);
        auto it = walk_state.counted_refs.find(s);
        auto at = it == walk_state.counted_refs.end()
                      ? std::vector<IlSymbol *>::iterator{}
                      : std::find(it->second.begin(), it->second.end(), target);
        if (walked && it != walk_state.counted_refs.end() && at != it->second.end()) {
          *at = landing;
          label_table_add(landing, nullptr, 1, 1);
          walk_state.counted_refs[jump].push_back(target);
        } else {
          add_ref(jump, target);
        }
      }
    }
}

} // namespace

IlNode *walk_simplify_branch(IlNode *b) {
  for (int guard = 0; guard < 8; ++guard) {
    IlNode *cond = b->operands[0];
    if (cond->opcode == 65 && cond->operand_count == 1) {
      IlNode *x = cond->operands[0];
      uint8_t t = x->data_type;
      bool when = (opt_state.pass_flags & OPT_STAGE_TWO) || opt_state.level <= 1 ||
                  x->size == cond->size || (il_attr_table[x->opcode].attributes & IL_RELATIONAL);
      if (when && x->size <= cond->size && t != 11 && t != 9 && t != 10 && t != 30 && t != 31 &&
          t != 32 && t != 41 && opt_may_drop_conversion(cond, b, 0)) {
        opt_set_operand(b, 0, x);
        continue;
      }
    }
    if (il_is_float_var_ref(cond)) {
      long double v;
      if (il_float_ref_value(cond, &v)) {
        IlNode *c = opt_new_const(6, 4, v != 0.0L ? 1 : 0);
        opt_set_operand(b, 0, c);
        --c->use_count;
        --c->ref_count;
        continue;
      }
    }
    if ((cond->opcode == 18 || cond->opcode == 23) && cond->use_count == 1 &&
        cond->operand_count == 2 && opt_is_const(cond->operands[0], 0) &&
        ((opt_state.pass_flags & OPT_STAGE_TWO) || opt_state.level <= 1)) {
      IlNode *x = cond->operands[1];
      if (x->opcode == 65 && x->operand_count == 1 && opt_is_int_type(x->operands[0]->data_type) &&
          x->operands[0]->size <= x->size)
        x = x->operands[0];
      uint8_t t = x->data_type;
      if (t == 2 || t == 4 || t == 5 || t == 6) {
        if (cond->opcode == 18)
          b->opcode = b->opcode == 8 ? 9 : 8;
        opt_set_operand(b, 0, x);
        continue;
      }
    }
    if (cond->opcode == 27) {
      bool nonzero = cond->value1 != 0 || cond->value2 != 0;
      if ((b->opcode == 9 && !nonzero) || (b->opcode == 8 && nonzero))
        return nullptr;
      become_jump(b);
    }
    return b;
  }
  return b;
}

IlNode *walk_switch_rules(IlNode *w) {
  IlNode *sel = w->operands[0];
  if (sel->opcode == 65 && sel->operand_count == 1 && sel->operands[0]->size == sel->size &&
      sel->operands[0]->data_type == sel->data_type)
    opt_set_operand(w, 0, sel->operands[0]);
  sel = w->operands[0];
  if (sel->opcode != 27) {
    IlNode *table = walk_switch_to_table(w);
    return table != nullptr ? table : w;
  }
  if (w->attach_kind != ATTACH_CASE_LIST)
    return w;
  int64_t c = opt_const_value(sel);
  if (c < 0 || c > w->value1)
    return w;
  for (auto *k = static_cast<CaseRecord *>(w->attach); k != nullptr; k = k->link) {
    if (k->words[1] < c)
      continue;
    // Indexes between cases go to the default label.
    IlSymbol *target = k->words[0] <= c ? k->label : w->symbol;
    if (target == nullptr)
      return w;
    IlNode *jump = il_new_jump(target);
    jump->size = 4;
    jump->data_type = 4;
    jump->line = w->line;
    walk_replace_stmt(w, jump);
    return jump;
  }
  return w;
}

IlNode *walk_branch_rules(IlNode *s) {
  if (s->opcode == 80) {
    walk_state.no_indirect_jump = false;
    return s;
  }
  if (opt_state.level >= 3 && labelled_branch(s) && s->symbol != nullptr &&
      !walk_state.ret_tail_map.empty()) {
    auto it = walk_state.ret_tail_map.find(s->symbol);
    if (it != walk_state.ret_tail_map.end())
      s->symbol = it->second;
  }
  if (opt_state.level >= 3 && labelled_branch(s) && !(opt_state.pass_flags & OPT_AFTER_LOOPS) &&
      s->symbol != nullptr && (s->symbol->flags & SYM_LABEL_MET_EARLY)) {
    opt_state.has_loops = true;
    if (!(opt_state.pass_flags &
          (OPT_STAGE_TWO | OPT_INLINE_PREPASS | OPT_FINAL_WALK | OPT_RERUN_WALK)) &&
        label_table_block(s->symbol) != nullptr)
      walk_loop_exit_landing(s);
  }
  if (s->opcode == 8 || s->opcode == 9) {
    s = walk_simplify_branch(s);
    if (s == nullptr)
      return nullptr;
  } else if (s->opcode == 118) {
    IlNode *w = s;
    s = walk_switch_rules(s);
    // A jump or the way out after table loads took the switch's place: the
    // new statement goes through these rules from their start.
    if (s != w)
      return walk_branch_rules(s);
  }
  uint8_t op = s->opcode;
  if ((opt_state.pass_flags & OPT_STAGE_TWO) && (op == 8 || op == 9))
    merge_bit_tests(s);
  if ((op == 8 || op == 9) && s->operands[0]->use_count > 1) {
    LinkCell *seen = dlist_find(s->operands[0], walk_state.branch_seen);
    if (seen == nullptr) {
      dlist_append(s->operands[0], &walk_state.branch_seen)->key = op;
    } else if (seen->key == op) {
      return nullptr; // taken here, it would have been taken before
    } else {
      become_jump(s);
      op = 10;
    }
  }
  if (op == 31)
    drop_return_before(s);
  if (op == 10 || op == 31)
    delete_tail(s, true);
  if (opt_state.level >= 3 && (op == 31 || (op == 10 && walk_state.avail_stores != nullptr &&
                                            s->symbol != nullptr && jumps_to_return(s->symbol))))
    walk_remove_stores_at_exit(false);
  if (!labelled_branch(s)) {
    if (op == 118 && opt_state.level >= 3)
      walk_mark_stores_passed();
    if (op == 118 && walk_state.tracking_on && s->attach_kind == ATTACH_CASE_LIST) {
      if (s->symbol != nullptr)
        add_ref(s, s->symbol);
      for (auto *k = static_cast<CaseRecord *>(s->attach); k != nullptr; k = k->link)
        if (k->label != nullptr)
          add_ref(s, k->label);
    }
    return s;
  }
  if (op == 8 || op == 9) {
    IlNode *j = il_next_real_stmt(s);
    if (j != nullptr && j->opcode == 10 && next_block_starts_with(s->symbol)) {
      s->opcode = op == 8 ? 9 : 8;
      s->symbol = j->symbol;
      delete_tail(s, false);
    }
  }
  if (opt_state.level >= 3 && walk_state.tracking_on && (s->opcode == 8 || s->opcode == 9) &&
      (branch_to_select(s) || branch_to_increment(s))) {
    s->opcode = 125; // nothing left of the branch
    s->symbol = nullptr;
    return nullptr;
  }
  if (opt_state.level >= 3)
    walk_mark_stores_passed();
  add_target_ref(s);
  return s;
}

IlNode *walk_label_rules(IlNode *s) {
  IlSymbol *label = s->symbol;
  if (label == nullptr)
    return s;
  if (opt_state.level >= 3 && (flow_label_flags(label) & LABEL_LOOP_HEAD))
    opt_state.has_loops = true;
  if (!(opt_state.pass_flags & OPT_FINAL_WALK))
    label->flags |= SYM_LABEL_MET_EARLY;
  else
    label->flags &= ~SYM_LABEL_MET_EARLY;
  if (opt_state.level >= 3 && walk_state.tracking_on && s->opcode == 33 &&
      (flow_label_flags(label) & LABEL_LOOP_CONTINUE) &&
      !(opt_state.pass_flags & (OPT_FINAL_WALK | OPT_RERUN_WALK))) {
    IlBlock *b = walk_state.cur_block;
    IlNode *head = b != nullptr && b != walk_first_block() ? b->prev->first : nullptr;
    if (head != nullptr && head->opcode == 33 && head->symbol != nullptr &&
        (flow_label_flags(head->symbol) & LABEL_LOOP_HEAD))
      walk_empty_count_loop(s);
  }
  if (walk_state.tracking_on) {
    IlBlock *b = walk_state.cur_block;
    IlNode *last = b != nullptr && b != walk_first_block() ? flow_last_real(b->prev) : nullptr;
    bool falls =
        b != nullptr && b != walk_first_block() && (last == nullptr || !flow_no_fallthrough(last));
    label_table_add(label, b, falls ? 1 : 0, 0);
  }
  return s;
}

void walk_install_branch_rules() {
  for (uint8_t code : {8, 9, 10, 31, 80, 118})
    walk_handler_table[code] = walk_branch_rules;
  walk_handler_table[33] = walk_label_rules;
  walk_handler_table[63] = walk_label_rules;
  opt_rule_hooks.merge_return_paths = merge_return_paths;
}
