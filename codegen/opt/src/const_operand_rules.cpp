// Rules for binary integer nodes with a constant operand: folding, the
// identities of each operation, powers of two, range ends of comparisons,
// merged constants and shift pairs.
#include "driver/messages.h"
#include "driver/options.h"
#include "il/il.h"
#include "opt/expr_rules.h"
#include "opt/rules.h"
#include "opt/tree_utils.h"
#include "rule_build.h"

#include <bit>

namespace {

uint64_t width_mask(int32_t size) {
  return size >= 8 || size <= 0 ? ~uint64_t{0} : (uint64_t{1} << (8 * size)) - 1;
}

bool fits32(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

bool all_ones(const IlNode *node, int64_t c) {
  uint64_t m = width_mask(node->size);
  return c == -1 || (static_cast<uint64_t>(c) & m) == m;
}

bool is_power_of_two(int64_t c) { return c != 0 && std::has_single_bit(static_cast<uint64_t>(c)); }

int bit_number(int64_t c) { return std::countr_zero(static_cast<uint64_t>(c)); }

bool overflow_checked(const IlNode *node) {
  return backend_options.overflow_checking && node->attach_kind == ATTACH_OVERFLOW &&
         node->attach != nullptr &&
         (node->data_type == 5 || node->data_type == 6 || node->data_type == 9 ||
          node->data_type == 10);
}

bool relational(uint8_t op) { return il_attr_table[op].attributes & IL_RELATIONAL; }

// Replaces the node by a constant of its own type and size.
IlNode *to_constant(IlNode *node, int64_t value) {
  return rb_replace_owned(node, opt_new_const(node->data_type, node->size, value));
}

// Replaces the node by a new node built over operands it already holds.
IlNode *rebuild(IlNode *node, uint8_t opcode, uint8_t type, int32_t size, IlNode *a,
                IlNode *b = nullptr) {
  IlNode *n = opt_new_node(opcode, type, size, a, b);
  opt_delete_tree(node, false, false);
  return n;
}

IlNode *warn_zero_divisor(IlNode *node, int number) {
  if (!(node->flags & NODE_DIVISION_REPORTED)) {
    node->flags |= NODE_DIVISION_REPORTED;
    if (node->line != 0xFFFF)
      msg_issue(msg_get(), number, 4);
  }
  return node;
}

// x as the value of the node's type and size (boolean x: its own value).
IlNode *boolean_as_node(IlNode *node, IlNode *x) {
  if (x->data_type == node->data_type && x->size == node->size)
    return il_take_second_operand(node);
  if (relational(x->opcode) && x->use_count == 1) {
    x->data_type = node->data_type;
    x->size = node->size;
    return il_take_second_operand(node);
  }
  IlNode *cvt = rebuild(node, 65, node->data_type, node->size, x);
  return opt_simplify_unary(cvt);
}

IlNode *shift_rules(IlNode *node, int64_t c) {
  IlNode *x = node->operands[1];
  uint8_t op = node->opcode;
  bool left = op == 48 || op == 50;
  int bits = node->size >= 8 ? 64 : 8 * node->size;
  // A checked shift keeps its shape: only the check sees bits shifted out.
  if (overflow_checked(node))
    return c == 0 ? il_take_second_operand(node) : node;
  if (c < 0 && node->data_type == 5) {
    node->opcode = left ? (op == 50 ? 51 : 49) : (op == 51 ? 50 : 48);
    opt_set_operand(node, 0,
                    opt_new_const(node->operands[0]->data_type, node->operands[0]->size, -c));
    --node->operands[0]->use_count;
    --node->operands[0]->ref_count;
    return opt_simplify_binary(node);
  }
  if (backend_options.shift_count_wraps) {
    int limit = node->size <= 4 ? 32 : 64;
    if (c >= limit) {
      IlNode *count =
          opt_new_const(node->operands[0]->data_type, node->operands[0]->size, c % limit);
      opt_set_operand(node, 0, count);
      --count->use_count;
      --count->ref_count;
      c %= limit;
    }
  }
  uint8_t inner = left ? (op == 50 ? 51 : 49) : 0;
  if (left && x->opcode == inner && x->operand_count == 2 && opt_is_const(x->operands[0], c) &&
      c >= 0 && c < 64) {
    int64_t mask = static_cast<int64_t>(~uint64_t{0} << c);
    IlNode *m = opt_new_const(node->data_type, node->size, mask);
    IlNode *r = rebuild(node, 44, node->data_type, node->size, m, x->operands[1]);
    --m->use_count;
    --m->ref_count;
    return r;
  }
  if (op == 51 && (x->opcode == 50 || x->opcode == 48) && x->operand_count == 2 &&
      opt_is_const(x->operands[0], c) && c >= 0 && c < 64) {
    auto mask = static_cast<int64_t>(width_mask(node->size) >> c);
    IlNode *m = opt_new_const(node->data_type, node->size, mask);
    IlNode *r = rebuild(node, 44, node->data_type, node->size, m, x->operands[1]);
    --m->use_count;
    --m->ref_count;
    return r;
  }
  if (c == 0)
    return il_take_second_operand(node);
  if (left && c == 1 && opt_walk_is_late())
    return rebuild(node, 13, node->data_type, node->size, x, x);
  if (node->data_type == 6 && c >= bits)
    return to_constant(node, 0);
  if (!left && node->data_type == 6 && x->opcode == 65 && x->operand_count == 1 &&
      x->operands[0]->data_type == 6 && x->operands[0]->size < x->size &&
      c >= 8 * x->operands[0]->size)
    return to_constant(node, 0);
  return node;
}

IlNode *equality_rules(IlNode *node, int64_t c) {
  IlNode *x = node->operands[1];
  if (x->opcode == 44 && x->operand_count == 2 && x->operands[0]->opcode == 27) {
    int64_t m = opt_const_value(x->operands[0]);
    if (is_power_of_two(m)) {
      if (c == m) {
        node->opcode = node->opcode == 18 ? 23 : 18;
        IlNode *zero = opt_new_const(node->operands[0]->data_type, node->operands[0]->size, 0);
        opt_set_operand(node, 0, zero);
        --zero->use_count;
        --zero->ref_count;
        return node;
      }
      if (c != 0)
        return to_constant(node, node->opcode == 23);
    }
  }
  if (!il_is_boolean_valued(x))
    return node;
  if (c != 0 && c != 1)
    return to_constant(node, node->opcode == 23);
  if ((node->opcode == 18) == (c == 1))
    return boolean_as_node(node, x);
  if (node->opcode == 23) { // x != 1 is x == 0
    node->opcode = 18;
    IlNode *zero = opt_new_const(node->operands[0]->data_type, node->operands[0]->size, 0);
    opt_set_operand(node, 0, zero);
    --zero->use_count;
    --zero->ref_count;
  }
  uint8_t flags = opt_state.pass_flags;
  if ((flags & (OPT_FINAL_WALK | OPT_RERUN_WALK)) && !(flags & OPT_INLINE_PREPASS)) {
    IlNode *one = opt_new_const(x->data_type, x->size, 1);
    IlNode *flip = opt_new_node(46, x->data_type, x->size, one, x);
    --one->use_count;
    --one->ref_count;
    opt_delete_tree(node, false, false);
    if (flip->data_type == node->data_type && flip->size == node->size)
      return flip;
    IlNode *cvt = rb_node(65, node->data_type, node->size, flip);
    return opt_simplify_unary(cvt);
  }
  return node;
}

// The narrower width whose range ends matter, and its signedness.
void compared_width(const IlNode *x, int32_t *w, bool *is_signed) {
  *w = x->size;
  *is_signed = x->data_type == 5;
  if (x->opcode == 65 && x->operand_count == 1 && x->operands[0]->data_type == x->data_type &&
      x->operands[0]->size < x->size)
    *w = x->operands[0]->size;
}

IlNode *relational_rules(IlNode *node, int64_t c) {
  IlNode *x = node->operands[1];
  uint8_t op = node->opcode;
  bool x_signed = x->data_type == 5;
  if ((c == -1 && (op == 20 || op == 21)) || (c == 1 && (op == 19 || op == 22))) {
    if (op == 19)
      op = 20;
    else if (op == 22)
      op = 21;
    else if (op == 20)
      op = x_signed ? 19 : 22;
    else
      op = x_signed ? 22 : 19;
    node->opcode = op;
    IlNode *zero = opt_new_const(node->operands[0]->data_type, node->operands[0]->size, 0);
    opt_set_operand(node, 0, zero);
    --zero->use_count;
    --zero->ref_count;
    c = 0;
  }
  if (c == 0) {
    if (x->data_type == 6) {
      if (op == 19)
        return to_constant(node, 1);
      if (op == 22)
        return to_constant(node, 0);
      if (op == 20)
        node->opcode = op = 23;
      else if (op == 21)
        node->opcode = op = 18;
    }
    if (x->opcode == 29) { // an address is never 0
      IlNode *one = opt_new_const(x->data_type, x->size, 1);
      opt_set_operand(node, 1, one);
      --one->use_count;
      --one->ref_count;
      return opt_simplify_binary(node);
    }
  }
  int32_t w;
  bool is_signed;
  compared_width(x, &w, &is_signed);
  if (w >= 1 && w <= 8) {
    uint64_t max = is_signed ? width_mask(w) >> 1 : width_mask(w);
    int64_t min = is_signed ? -static_cast<int64_t>(max) - 1 : 0;
    bool c_is_max = is_signed ? c == static_cast<int64_t>(max)
                              : (static_cast<uint64_t>(c) & width_mask(w)) == max &&
                                    (w >= 8 || (static_cast<uint64_t>(c) >> (8 * w)) == 0);
    if (c_is_max && op == 20)
      return to_constant(node, 0);
    if (c_is_max && op == 21)
      return to_constant(node, 1);
    if (is_signed && c == min && op == 19)
      return to_constant(node, 1);
    if (is_signed && c == min && op == 22)
      return to_constant(node, 0);
  }
  return node;
}

// c op (c2 op y) for the associative codes.
IlNode *combine(IlNode *node) {
  IlNode *c = node->operands[0];
  IlNode *inner = node->operands[1];
  if (inner->opcode != node->opcode || inner->operand_count != 2 ||
      inner->operands[0]->opcode != 27 || node->data_type != inner->data_type ||
      node->size != inner->size)
    return nullptr;
  IlNode *y = inner->operands[1];
  if (inner->use_count == 1) {
    inner->operands[1] = c;
    node->operands[0] = inner;
    node->operands[1] = y;
    il_compute_height(inner);
    IlNode *folded = opt_simplify_const_operand(inner);
    node->operands[0] = folded;
    il_compute_height(node);
    return opt_simplify_binary(node);
  }
  int64_t a = opt_const_value(c);
  int64_t b = opt_const_value(inner->operands[0]);
  switch (node->opcode) {
  case 13:
    if (a + b == 0)
      return walk_replace(node, y);
    break;
  case 44:
  case 45:
    if (a == b)
      return walk_replace(node, inner);
    break;
  case 46:
    if (a == b)
      return walk_replace(node, y);
    break;
  default:
    break;
  }
  return nullptr;
}

IlNode *add_rules(IlNode *node, int64_t c) {
  IlNode *x = node->operands[1];
  uint8_t op = node->opcode;
  if (c == 0)
    return il_take_second_operand(node);
  if (op == 13 || op == 94)
    if (IlNode *r = combine(node))
      return r;
  bool minus = op == 17 || op == 93;
  int64_t imm = minus ? -c : c;
  if (!fits32(imm) || overflow_checked(node))
    return node;
  if (x->opcode == 29) {
    IlNode *addr = il_new_node(29, 2);
    il_copy_node(addr, x);
    addr->next = addr->prev = nullptr;
    addr->use_count = addr->ref_count = 1;
    addr->pass_stamp = opt_pass_number;
    addr->value2 = static_cast<int32_t>(addr->value2 + imm);
    return rb_replace_owned(node, addr);
  }
  IlNode *ai = opt_new_node(5, x->data_type, x->size, x);
  ai->value1 = static_cast<int32_t>(imm);
  opt_delete_tree(node, false, false);
  return opt_simplify_add_immediate(ai);
}

IlNode *divide_rules(IlNode *node, int64_t c) {
  IlNode *x = node->operands[1];
  if (c == 0)
    return warn_zero_divisor(node, 22);
  if (c == 1)
    return il_take_second_operand(node);
  if (all_ones(node, c) && node->operands[0]->data_type == 5 && node->data_type == 5) {
    walk_state.add_neg_pending = true;
    return rebuild(node, 2, x->data_type, x->size, x);
  }
  if (is_power_of_two(c) && bit_number(c) >= 1 && x->data_type != 5 && node->data_type != 5) {
    IlNode *k = opt_new_const(6, 4, bit_number(c));
    IlNode *r = rebuild(node, 51, node->data_type, node->size, k, x);
    --k->use_count;
    --k->ref_count;
    return r;
  }
  return node;
}

IlNode *remainder_rules(IlNode *node, int64_t c) {
  IlNode *x = node->operands[1];
  if (c == 0)
    return warn_zero_divisor(node, 23);
  if (c == 1 || (all_ones(node, c) && node->operands[0]->data_type == 5 && node->data_type == 5))
    return to_constant(node, 0);
  if (is_power_of_two(c) && bit_number(c) >= 1 &&
      (node->opcode == 95 || (x->data_type != 5 && node->data_type != 5))) {
    IlNode *m = opt_new_const(x->data_type, x->size, c - 1);
    IlNode *r = rebuild(node, 44, x->data_type, x->size, m, x);
    --m->use_count;
    --m->ref_count;
    return r;
  }
  return node;
}

IlNode *multiply_rules(IlNode *node, int64_t c) {
  IlNode *x = node->operands[1];
  bool checked = overflow_checked(node);
  if (!checked && x->opcode == 5 && (x->use_count == 1 || opt_shared_node_ok(x)) && fits32(c)) {
    __int128 product = static_cast<__int128>(c) * x->value1;
    if (product >= INT32_MIN && product <= INT32_MAX) {
      IlNode *cc = opt_new_const(node->operands[0]->data_type, node->operands[0]->size, c);
      IlNode *inner = rb_node(16, node->data_type, node->size, cc, rb_take(x->operands[0]));
      inner = opt_simplify_const_operand(inner);
      IlNode *ai = rb_node(5, node->data_type, node->size, inner);
      ai->value1 = static_cast<int32_t>(product);
      opt_delete_tree(node, false, false);
      return opt_simplify_add_immediate(ai);
    }
  }
  if (c == 0)
    return to_constant(node, 0);
  if (c == 1)
    return il_take_second_operand(node);
  if (checked)
    return node;
  if (all_ones(node, c)) {
    walk_state.add_neg_pending = true;
    return rebuild(node, 2, node->data_type, node->size, x);
  }
  if (IlNode *r = combine(node))
    return r;
  if (is_power_of_two(c)) {
    int k = bit_number(c);
    if (k == 1)
      return rebuild(node, 13, node->data_type, node->size, x, x);
    IlNode *count = opt_new_const(6, 4, k);
    IlNode *r = rebuild(node, x->data_type == 5 ? 48 : 50, node->data_type, node->size, count, x);
    --count->use_count;
    --count->ref_count;
    return r;
  }
  return node;
}

IlNode *bitwise_rules(IlNode *node, int64_t c) {
  IlNode *x = node->operands[1];
  switch (node->opcode) {
  case 44:
    if (c == 0)
      return to_constant(node, 0);
    if (all_ones(node, c) || (c == 1 && il_is_boolean_valued(x)))
      return il_take_second_operand(node);
    if (x->opcode == 65 && x->operand_count == 1 && x->operands[0]->data_type == 6 &&
        x->operands[0]->size < x->size &&
        (static_cast<uint64_t>(c) & width_mask(x->operands[0]->size)) == 0)
      return to_constant(node, 0);
    break;
  case 45:
    if (c == 0)
      return il_take_second_operand(node);
    if (all_ones(node, c))
      return to_constant(node, -1);
    if (c == 1 && il_is_boolean_valued(x))
      return to_constant(node, 1);
    break;
  case 46:
    if (c == 0)
      return il_take_second_operand(node);
    if (all_ones(node, c))
      return opt_simplify_unary(rebuild(node, 97, node->data_type, node->size, x));
    if (c == 1 && il_is_boolean_valued(x)) {
      IlNode *zero = opt_new_const(x->data_type, x->size, 0);
      IlNode *r = rebuild(node, 18, node->data_type, node->size, zero, x);
      --zero->use_count;
      --zero->ref_count;
      return opt_simplify_binary(r);
    }
    break;
  default:
    break;
  }
  if (IlNode *r = combine(node))
    return r;
  return node;
}

IlNode *scaled_index_rule(IlNode *node, int64_t c) {
  if (node->value2 == 1 || !fits32(c))
    return node;
  int64_t lower = node->extra != nullptr ? il_value3(node) : 0;
  int64_t imm = (c - lower) * static_cast<int64_t>(node->value1);
  if (!fits32(imm))
    return node;
  if (node->extra != nullptr)
    il_set_value3(node, 0);
  IlNode *base = node->operands[1];
  IlNode *ai = opt_new_node(5, base->data_type, base->size, base);
  ai->value1 = static_cast<int32_t>(imm);
  opt_delete_tree(node, false, false);
  return opt_simplify_add_immediate(ai);
}

IlNode *simplify_const_operand(IlNode *node) {
  if (node->operand_count != 2)
    return node;
  IlNode *a = node->operands[0];
  IlNode *b = node->operands[1];
  uint8_t op = node->opcode;
  if (a->opcode == 27 && b->opcode == 27) {
    int64_t value;
    if (!opt_fold_int_binary(node, &value))
      return node;
    node->value1 = static_cast<int32_t>(static_cast<uint64_t>(value));
    node->value2 = static_cast<int32_t>(static_cast<uint64_t>(value) >> 32);
    return il_become_constant(node);
  }
  if (b->opcode == 27 && a->opcode != 27) {
    if (opt_const_value(b) != 0)
      return node;
    if ((op == 14 || op == 15 || op == 95) && backend_options.source_language != 8)
      return to_constant(node, 0);
    if (op >= 48 && op <= 51)
      return to_constant(node, 0);
    return node;
  }
  if (a->opcode != 27)
    return node;
  int64_t c = opt_const_value(a);
  switch (op) {
  case 13:
  case 17:
  case 93:
  case 94:
    return add_rules(node, c);
  case 14:
    return divide_rules(node, c);
  case 15:
  case 95:
    return remainder_rules(node, c);
  case 16:
    return multiply_rules(node, c);
  case 18:
  case 23: {
    IlNode *r = equality_rules(node, c);
    if (r != node || r->opcode != op)
      return r;
    return relational_rules(node, c);
  }
  case 19:
  case 20:
  case 21:
  case 22:
    return relational_rules(node, c);
  case 24:
    return scaled_index_rule(node, c);
  case 44:
  case 45:
  case 46:
    return bitwise_rules(node, c);
  case 48:
  case 49:
  case 50:
  case 51:
    return shift_rules(node, c);
  default:
    return node;
  }
}

} // namespace

IlNode *il_take_second_operand(IlNode *node) {
  IlNode *x = node->operands[1];
  if (node->use_count == 1) {
    rb_take(x);
    opt_delete_tree(node, false, false);
    return x;
  }
  if (x->use_count == 1 && x->next == nullptr && x->prev == nullptr && x->operand_count <= 2) {
    // All users of the node see x's value: x's contents move into the node.
    opt_delete_tree(node->operands[0], false, false);
    node->opcode = x->opcode;
    node->value1 = x->value1;
    node->value2 = x->value2;
    node->symbol = x->symbol;
    node->size = x->size;
    node->flags = x->flags;
    node->data_type = x->data_type;
    node->sym_class = x->sym_class;
    node->form = x->form;
    std::swap(node->extra, x->extra);
    std::swap(node->attach, x->attach);
    std::swap(node->attach_kind, x->attach_kind);
    node->operand_count = x->operand_count;
    for (int i = 0; i < x->operand_count; ++i)
      node->operands[i] = x->operands[i];
    node->height = x->height;
    x->operand_count = 0;
    il_release_node(x, false);
    return node;
  }
  rb_take(x);
  opt_delete_tree(node, false, false);
  return x;
}

IlNode *il_become_constant(IlNode *node) {
  for (int i = 0; i < node->operand_count; ++i) {
    opt_delete_tree(node->operands[i], false, false);
    node->operands[i] = nullptr;
  }
  node->operand_count = 0;
  node->opcode = 27;
  node->height = 1;
  node->symbol = nullptr;
  il_normalize_constant(node);
  return node;
}

IlNode *opt_combine_constants(IlNode *node) {
  IlNode *r = combine(node);
  return r != nullptr ? r : node;
}

void walk_install_const_operand_rules() {
  opt_rule_hooks.simplify_const_operand = simplify_const_operand;
}
