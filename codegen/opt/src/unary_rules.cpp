// Unary and conversion rules: folding of constants, double operations,
// chains of conversions, and 8-byte values of which one word is used.
#include "il/il.h"
#include "narrow_binary.h"
#include "opt/expr_rules.h"
#include "opt/rules.h"
#include "opt/tree_utils.h"
#include "rule_build.h"

namespace {

bool is_conv(const IlNode *n) { return n->opcode == 65 && n->operand_count == 1; }

// The node's operand becomes `value` (taking a use), the old one is dropped.
void take_operand(IlNode *node, IlNode *value) { opt_set_operand(node, 0, value); }

// A copy of a load with its own counts, its operands gaining a reference.
IlNode *copy_load(const IlNode *load) {
  // The callers narrow the copy, so other readers of the original load still get all 8 bytes.
  IlNode *c = il_new_node(load->opcode, 2);
  il_copy_node(c, load);
  c->next = c->prev = nullptr;
  for (int i = 0; i < c->operand_count; ++i)
    rb_take(c->operands[i]);
  c->use_count = c->ref_count = 1;
  c->pass_stamp = opt_pass_number;
  return c;
}

bool bottom_is_branch() {
  const auto &stack = walk_state.parent_stack;
  return !stack.empty() && (stack.front()->opcode == 8 || stack.front()->opcode == 9);
}

uint64_t width_mask(int32_t size) {
  // Size 8 is handled apart because shifting a 64-bit value by 64 is undefined. Size 2 gives
  // 0xFFFF.
  return size >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * size)) - 1;
}

IlNode *fold_integer(IlNode *node) {
  int64_t value;
  if (!opt_fold_int_unary(node, &value))
    return node;
  // The operand can go only after its value has been folded. The node itself is then turned into
  // the constant in place, so its parents keep a valid pointer.
  opt_delete_tree(node->operands[0], false, false);
  node->operands[0] = nullptr;
  node->operand_count = 0;
  node->opcode = 27;
  node->height = 1;
  node->symbol = nullptr;
  node->value1 = static_cast<int32_t>(static_cast<uint64_t>(value));
  node->value2 = static_cast<int32_t>(static_cast<uint64_t>(value) >> 32);
  il_normalize_constant(node);
  // Tested after normalising, so a value whose kept bits are all zero also changes from type 4 to
  // type 6.
  if (node->data_type == 4 && node->value1 == 0)
    node->data_type = 6;
  return node;
}

IlNode *simplify_negate(IlNode *node) {
  IlNode *v = node->operands[0];
  if (v->opcode == 2 && v->size == node->size)
    return walk_replace(node, v->operands[0]);
  // The operation is rewritten in place: not under a negation that another
  // parent (a value reused by CSE) still reads.
  if (node->use_count != 1 || v->use_count != 1 || !opt_walk_is_late() || v->operand_count != 2)
    return node;
  if (v->opcode == 17) { // -(b - a) is a - b
    // Opcode 17 subtracts operand 0 from operand 1, so exchanging them reverses the sign without a
    // new node.
    std::swap(v->operands[0], v->operands[1]);
    il_compute_height(v);
    return walk_replace(node, v);
  }
  if (v->opcode != 13 && v->opcode != 16)
    return node;
  // Operand 0 is preferred when both are negations. If the chosen one has other readers the rule
  // gives up, because the sum case rewrites it in place.
  int k = v->operands[0]->opcode == 2 ? 0 : v->operands[1]->opcode == 2 ? 1 : -1;
  if (k < 0 || v->operands[k]->use_count != 1)
    return node;
  IlNode *neg = v->operands[k];
  if (v->opcode == 13) { // -(x + (-y)) is (-x) + y
    IlNode *x = v->operands[1 - k];
    // x and y trade places, so each still has one holder and no count changes. The height of `neg`
    // must be computed before that of `v`, which depends on it.
    v->operands[1 - k] = neg->operands[0];
    neg->operands[0] = x;
    il_compute_height(neg);
  } else { // -(x * (-y)) is x * y
    opt_set_operand(v, k, neg->operands[0]);
  }
  il_compute_height(v);
  IlNode *r = walk_replace(node, v);
  return opt_simplify_binary(r);
}

// A conversion of a conversion v of u.
IlNode *simplify_double_conversion(IlNode *node) {
  IlNode *v = node->operands[0];
  IlNode *u = v->operands[0];
  bool int_v = opt_is_int_type(v->data_type);
  // With one type throughout, the middle step is needless when the result is narrower than both (8
  // to 4 to 2 bytes is 8 to 2), or when the value only grows (1 to 2 to 4 is 1 to 4).
  if (node->data_type == v->data_type &&
      ((node->size <= v->size && node->size < u->size) ||
       (u->size <= v->size && u->size < node->size && v->data_type == u->data_type))) {
    take_operand(node, u);
    return node;
  }
  // The result is wider than `v` or `u`, so a narrow middle step may have cut bits. A 4-byte 511
  // taken through one unsigned byte is 255, and dropping that step would give 511 back; only the
  // cases below are exempt.
  if (v->size < node->size || u->size < node->size) {
    if (node->data_type == u->data_type && node->size == v->size && int_v && u->size < v->size) {
      take_operand(node, u);
      return node;
    }
    // Widening an unsigned `u` leaves the sign bit of `v` clear, so extending `v` by sign adds
    // zeros, just as extending `u` directly does: byte 255 stays 255 through 2 bytes to 4.
    if (node->data_type == 5 && int_v && v->size <= node->size &&
        (u->data_type == 6 || u->data_type == 4) && u->size < v->size) {
      take_operand(node, u);
      return node;
    }
    // A value of 0 or 1 survives even a one-byte middle step, so `u` itself is the result.
    if (u->size == node->size && u->data_type == node->data_type && int_v &&
        v->size <= node->size && il_is_boolean_valued(u))
      return walk_replace(node, u);
    if (il_attr_table[u->opcode].attributes & IL_RELATIONAL) {
      take_operand(node, u);
      return node;
    }
    return node;
  }
  // Through a floating value only when no bit can be lost.
  if (!int_v)
    return node;
  // Here neither `v` nor `u` is narrower than the result, so an integer middle step keeps every
  // bit the result needs.
  if (u->data_type == node->data_type && u->size == node->size)
    return walk_replace(node, u);
  auto mixes = [](uint8_t a, uint8_t b, uint8_t p, uint8_t q) {
    return (a == p && b == q) || (a == q && b == p);
  };
  // Between types 6 and 11, and between 4 and 22, the conversion stays in two steps.
  if (!mixes(node->data_type, u->data_type, 6, 11) && !mixes(node->data_type, u->data_type, 4, 22))
    take_operand(node, u);
  return node;
}

// A 4-byte conversion of an 8-byte value: only the low word is used.
IlNode *simplify_low_word(IlNode *node) {
  IlNode *v = node->operands[0];
  if (v->opcode == 30 || v->opcode == 6) {
    IlNode *low = copy_load(v);
    // The low word lies at the load's own address, so only the size changes.
    low->size = 4;
    take_operand(node, low);
    // The copy starts with a count of 1 and take_operand adds another; taking one back leaves the
    // node as its only holder.
    --low->use_count;
    --low->ref_count;
    return opt_simplify_unary(node);
  }
  if ((v->opcode == 49 || v->opcode == 51) && v->operand_count == 2 &&
      v->operands[0]->opcode == 27) {
    // A right shift by 32 to 63 leaves only high-word bits in the low 4 bytes. A smaller count
    // mixes both words and is left as it is.
    int64_t count = opt_const_value(v->operands[0]);
    IlNode *ld = v->operands[1];
    if (count < 32 || count > 63 || (ld->opcode != 30 && ld->opcode != 6))
      return node;
    IlNode *high = copy_load(ld);
    high->size = 4;
    high->value2 += 4;
    if (count == 32) {
      take_operand(node, high);
      --high->use_count;
      --high->ref_count;
      return opt_simplify_unary(node);
    }
    // The first 32 places are covered by reading the high word, so a count of 40 becomes a shift
    // of that word by 8. Keeping the opcode keeps the kind of shift.
    IlNode *shift = rb_node(v->opcode, v->data_type, 4, opt_new_const(6, 4, count - 32), high);
    take_operand(node, shift);
    --shift->use_count;
    --shift->ref_count;
    return opt_simplify_unary(node);
  }
  return node;
}

IlNode *simplify_conversion(IlNode *node) {
  IlNode *v = node->operands[0];
  if (v->data_type == node->data_type && v->size == node->size)
    return walk_replace(node, v);
  if (is_conv(v))
    return simplify_double_conversion(node);
  if (node->size == 4 && v->size == 8 && opt_is_int_type(v->data_type))
    return simplify_low_word(node);
  // An and with the width mask of the narrower side.
  if (v->opcode == 44 && v->operand_count == 2 && v->operands[0]->opcode == 27) {
    uint64_t m = static_cast<uint64_t>(opt_const_value(v->operands[0]));
    // Either the mask covers the whole of a narrower operand before it is widened, or it keeps
    // just the bits that the narrowing keeps, as with 0xFF before a conversion to 1 byte.
    bool match = (v->size < node->size && v->data_type != 5 && m == width_mask(v->size)) ||
                 (node->size < v->size && m == width_mask(node->size));
    if (match) {
      take_operand(node, v->operands[1]);
      return node;
    }
  }
  // An unsigned view of a signed left shift is the unsigned shift.
  if (node->data_type == 6 && v->data_type == 5 && (v->opcode == 48 || v->opcode == 50) &&
      v->size == node->size && v->use_count == 1 && v->operands[0]->opcode == 27 &&
      opt_const_value(v->operands[0]) >= 0) {
    v->opcode = 50;
    v->data_type = 6;
    return walk_replace(node, v);
  }
  // The compare can deliver its result in the wanted type itself, unless another parent reads it
  // or the statement being walked is a conditional jump.
  if ((il_attr_table[v->opcode].attributes & IL_RELATIONAL) && v->use_count == 1 &&
      walk_state.in_stmt_walk && (node->data_type == 5 || node->data_type == 6) &&
      !bottom_is_branch()) {
    v->data_type = node->data_type;
    if (node->size <= 4) {
      v->size = node->size;
      return walk_replace(node, v);
    }
    // For an 8-byte result the compare is made in 4 bytes and the conversion stays to widen it.
    v->size = 4;
    return node;
  }
  if (IlNode *r = opt_narrow_under_conversion(node))
    return r;
  return node;
}

IlNode *simplify_unary(IlNode *node) {
  if (node->operand_count != 1 || node->operands[0] == nullptr)
    return node;
  IlNode *v = node->operands[0];
  if (node->opcode == 65 && node->data_type == 11 && v->data_type == 11) {
    if (v->size == node->size) {
      IlNode *r = walk_replace(node, v);
      // The replacement may be any kind of node; the rules below go on only with one that has a
      // single operand.
      if (r->operand_count != 1)
        return r;
      node = r;
      // Sizes may not shrink along the chain, so the middle value loses no precision. Its
      // NODE_KEPT_WIDE flag moves to the node before it is dropped.
      v = node->operands[0];
    } else if (is_conv(v) && v->data_type == 11 && v->operands[0]->data_type == 11 &&
               v->operands[0]->size <= v->size && v->size <= node->size) {
      node->flags |= v->flags & NODE_KEPT_WIDE;
      take_operand(node, v->operands[0]);
      v = node->operands[0];
    }
  }
  if (il_is_float_var_ref(v) || (node->opcode == 65 && node->data_type == 11 && v->opcode == 27))
    return opt_fold_float_unary(node);
  if (v->opcode == 27 && opt_is_int_type(v->data_type) && opt_is_int_type(node->data_type) &&
      node->data_type != 22)
    return fold_integer(node);
  switch (node->opcode) {
  case 1:
    // Opcode 1 gives the same result for a value, its negation and its own result, so the inner
    // operation can go.
    if ((v->opcode == 1 || v->opcode == 2) && v->operand_count == 1)
      take_operand(node, v->operands[0]);
    return node;
  case 2:
    return simplify_negate(node);
  case 65:
    if (opt_is_int_type(node->data_type))
      return simplify_conversion(node);
    return node;
  case 97:
    // Two of these cancel out, but only at equal size.
    if (v->opcode == 97 && v->size == node->size)
      return walk_replace(node, v->operands[0]);
    return node;
  default:
    return node;
  }
}

} // namespace

void walk_install_unary_rules() {
  for (uint8_t code : {1, 2, 65, 97})
    walk_handler_table[code] = simplify_unary;
  opt_rule_hooks.simplify_unary = simplify_unary;
}
