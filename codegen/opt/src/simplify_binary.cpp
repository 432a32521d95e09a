// The entry rule of binary integer operations: negations, canonical operand
// order, comparisons with zero, identical operands, addresses of one symbol,
// subtraction as addition, re-association, chain merging and sorting,
// doubling, redundant masks and the rules by operator.
#include "opt/rules.h"

#include "narrow_binary.h"

#include "driver/options.h"
#include "il/il.h"
#include "opt/walk.h"

#include <bit>

namespace {

// Rewrites a two-operand integer node into an equivalent one that is simpler or in canonical form,
// and returns the node that now belongs in the slot, which may not be the one passed in. Operand 0
// is the right-hand side: a node means operand 1 minus, divided by or shifted by operand 0. The
// entry function runs numbered steps whose order matters, since later ones look for constants in
// operand 0 and for subtraction already turned into addition. A null from a rule helper means that
// it did not apply and the next step goes on; rebuilt nodes are often sent through the entry
// again.
uint32_t attrs(const IlNode *n) { return il_attr_table[n->opcode].attributes; }
bool is_relational(const IlNode *n) { return attrs(n) & IL_RELATIONAL; }
bool is_const(const IlNode *n) { return n->opcode == 27; }

void swap_operands(IlNode *n) {
  IlNode *t = n->operands[0];
  n->operands[0] = n->operands[1];
  n->operands[1] = t;
}

// `fresh` (holding the slot's use already) replaces `node`.
IlNode *give(IlNode *node, IlNode *fresh) {
  // Has to run while the operands of `node` are still linked, because the delete after it takes
  // the tree apart. Whatever `fresh` keeps of the old tree must have its own use counted by now.
  opt_place_shared_except(node, fresh, nullptr, nullptr);
  opt_delete_tree(node, false, false);
  return fresh;
}

// Operand `i` (a negation) gives way to the value it negates.
void strip_negation(IlNode *node, int i) {
  IlNode *neg = node->operands[i];
  IlNode *value = neg->operands[0];
  // Counted before the negation is released, or a negation without other users could take the
  // value down with it. Callers unshare `node` first and recompute its height afterwards.
  ++value->use_count;
  ++value->ref_count;
  node->operands[i] = value;
  il_release_node(neg, true);
}

IlNode *new_conversion(IlNode *value, uint8_t type, int32_t size) {
  IlNode *c = opt_new_node(65, type, size, value);
  il_release_node(value, false); // the conversion takes over the caller's use
  return c;
}

// Equality with zero (step 4); null when nothing applies.
IlNode *compare_with_zero(IlNode *node) {
  IlNode *zero = node->operands[0];
  IlNode *x = node->operands[1];
  // A converted 0 or 1 is zero exactly when the unconverted one is, so the test moves to v and
  // needs a zero of v's own type and size.
  if (x->opcode == 65 && x->operand_count == 1 && il_is_boolean_valued(x->operands[0]) &&
      zero->opcode == 27) {
    IlNode *v = x->operands[0];
    node = opt_unshare(node);
    opt_set_operand(node, 0, opt_new_const(v->data_type, v->size, 0));
    // This slot is the constant's only user, so both counts are set outright; other rules drop the
    // maker's use with il_release_node instead.
    node->operands[0]->use_count = node->operands[0]->ref_count = 1;
    opt_set_operand(node, 1, v);
    return opt_simplify_binary(node);
  }
  if (il_is_compare_with_zero(x) && il_is_boolean_valued(x->operands[1])) {
    IlNode *v = x->operands[1];
    if (v->size == node->size && v->data_type == node->data_type)
      return walk_replace(node, v);
    // A relation with a single user can yield its 0 or 1 directly in the outer type. A shared v
    // must keep its type for the other users and gets a conversion on top.
    if (is_relational(v) && v->use_count == 1) {
      IlNode *r = walk_replace(node, v);
      r->data_type = node->data_type;
      r->size = node->size;
      return r;
    }
    // This is the use that new_conversion gives up. The conversion then holds v by itself when
    // give deletes the old tree, which still reaches v.
    ++v->use_count;
    ++v->ref_count;
    IlNode *c = new_conversion(v, node->data_type, node->size);
    return opt_simplify_unary(give(node, c));
  }
  // "(p < q) == 0" becomes "p >= q". Type 11 is floating point, where a NaN makes both relations
  // false, so the negated relation would be wrong there.
  if (is_relational(x) && x->use_count == 1 && x->operands[0]->data_type != 11) {
    uint8_t type = node->data_type;
    int32_t size = node->size;
    IlNode *r = walk_replace(node, x);
    r->opcode = il_negate_relation(r->opcode);
    if (size <= 4) {
      r->data_type = type;
      r->size = size;
      return r;
    }
    // The relation itself is kept at no more than 4 bytes; a wider result is made by converting
    // it.
    r->size = 4;
    return new_conversion(r, type, size);
  }
  return nullptr;
}

// Identical operands (step 6); null when nothing applies.
IlNode *identical_operands(IlNode *node) {
  // Compares node pointers, so two separate trees that compute the same value do not match here.
  if (node->operands[0] != node->operands[1])
    return nullptr;
  int64_t value;
  switch (node->opcode) {
  case 14:
  case 15:
    // For source language 8 the operation stays, and with it whatever a zero divisor does at run
    // time.
    if (backend_options.source_language == 8)
      return nullptr;
    value = node->opcode == 14 ? 1 : 0;
    break;
  case 18:
  case 19:
  case 21:
    value = 1;
    break;
  case 17:
  case 20:
  case 22:
  case 23:
  case 46:
    value = 0;
    break;
  case 44:
  case 45:
    // x & x and x | x are x itself, so no constant is needed.
    return walk_replace(node, node->operands[0]);
  default:
    return nullptr;
  }
  return give(node, opt_new_const(node->data_type, node->size, value));
}

// Addresses of one symbol compared or subtracted (step 7).
IlNode *same_symbol_addresses(IlNode *node) {
  IlNode *a = node->operands[0];
  IlNode *b = node->operands[1];
  if (a->opcode != 29 || b->opcode != 29 || a->symbol != b->symbol)
    return nullptr;
  int32_t o1 = a->value2;
  int32_t o2 = b->value2;
  int64_t v;
  // Operand 1 is the left side of each relation. With o1 = 4 and o2 = 12, case 17 gives 8, case 20
  // (left greater) gives 1 and case 22 (left less) gives 0.
  switch (node->opcode) {
  case 17:
  case 93:
    // Widened before subtracting, since the difference of two 32-bit offsets may not fit 32 bits.
    v = int64_t{o2} - o1;
    break;
  case 18:
    v = o1 == o2;
    break;
  case 19:
    v = o1 <= o2;
    break;
  case 20:
    v = o1 < o2;
    break;
  case 21:
    v = o2 <= o1;
    break;
  case 22:
    v = o2 < o1;
    break;
  case 23:
    v = o1 != o2;
    break;
  default:
    return nullptr;
  }
  return give(node, opt_new_const(node->data_type, node->size, v));
}

// An operand that is a multiplication used once sharing a factor with the
// other (step 14, add and subtract): a*b + a*c becomes a*(b + c).
IlNode *common_factor(IlNode *node) {
  IlNode *m1 = node->operands[0];
  IlNode *m2 = node->operands[1];
  // A product with another user would still have to be computed, so factoring would save nothing.
  if (m1->opcode != 16 || m2->opcode != 16 || m1->use_count != 1 || m2->use_count != 1 || m1 == m2)
    return nullptr;
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) {
      if (m1->operands[i] != m2->operands[j])
        continue;
      IlNode *factor = m1->operands[i];
      IlNode *rest1 = m1->operands[1 - i];
      IlNode *rest2 = m2->operands[1 - j];
      // Operand order is kept, which matters for subtraction: m2 - m1 becomes factor * (rest2 -
      // rest1).
      IlNode *inner = opt_new_node(node->opcode, node->data_type, node->size, rest1, rest2);
      IlNode *product = opt_new_node(16, node->data_type, node->size, factor, inner);
      // The product now holds `inner`; dropping the maker's use leaves it with one user, as rules
      // that change a node in place require.
      il_release_node(inner, false);
      // Simplifying may return a different node, so the result goes back into the slot before the
      // height is computed.
      product->operands[1] = opt_simplify_binary(product->operands[1]);
      il_compute_height(product);
      return opt_simplify_binary(give(node, product));
    }
  return nullptr;
}

bool is_not_of(const IlNode *n, const IlNode *x) { return n->opcode == 97 && n->operands[0] == x; }

// And and or (step 14).
IlNode *logic_rules(IlNode *node) {
  IlNode *a = node->operands[0];
  IlNode *b = node->operands[1];
  for (int i = 0; i < 2; ++i) {
    IlNode *inner = node->operands[1 - i];
    IlNode *other = node->operands[i];
    // x & (x & y) is just x & y, and likewise for or, so the inner node replaces the whole.
    if (inner->opcode == node->opcode && inner->operand_count == 2 &&
        (inner->operands[0] == other || inner->operands[1] == other))
      return walk_replace(node, inner);
  }
  if (is_not_of(a, b) || is_not_of(b, a)) {
    int64_t v = node->opcode == 44 ? 0 : -1;
    return give(node, opt_new_const(node->data_type, node->size, v));
  }
  // De Morgan: ~p & ~q becomes ~(p | q), one complement instead of two. Both must be used once, or
  // they would be computed anyway.
  if (a->opcode == 97 && b->opcode == 97 && a->use_count == 1 && b->use_count == 1) {
    node = opt_unshare(node);
    strip_negation(node, 0);
    strip_negation(node, 1);
    node->opcode = node->opcode == 44 ? 45 : 44;
    il_compute_height(node);
    IlNode *inner = opt_simplify_binary(node);
    IlNode *result = opt_new_node(97, inner->data_type, inner->size, inner);
    il_release_node(inner, false);
    return opt_simplify_unary(result);
  }
  // One of two opposite relations is 0, so their and is 0 whatever value stands for true. The or
  // folds to 1 only when both sides are known to yield 0 or 1, as another true value would show in
  // the result.
  if (il_relations_opposite(a->opcode, b->opcode) && a->operands[0] == b->operands[0] &&
      a->operands[1] == b->operands[1] &&
      (node->opcode == 44 || (il_is_boolean_valued(a) && il_is_boolean_valued(b))))
    return give(node, opt_new_const(node->data_type, node->size, node->opcode == 44 ? 0 : 1));
  return nullptr;
}

// Shifts (step 14).
IlNode *shift_rules(IlNode *node) {
  IlNode *count = node->operands[0];
  // Operands narrower than 8 bytes are shifted as 32-bit values.
  const int width = node->size >= 8 ? 64 : 32;
  // When the shift itself wraps its count, a mask that keeps all the count bits is redundant. For
  // width 32 the masks 31, 63 and 95 qualify, each leaving remainder 31.
  if (backend_options.shift_count_wraps && count->opcode == 44 && is_const(count->operands[0]) &&
      opt_const_value(count->operands[0]) >= 0 &&
      opt_const_value(count->operands[0]) % width == width - 1) {
    node = opt_unshare(node);
    opt_set_operand(node, 0, count->operands[1]);
    return node;
  }
  IlNode *inner = node->operands[1];
  if (inner->opcode == node->opcode && inner->use_count == 1 && is_const(count) &&
      is_const(inner->operands[0])) {
    int64_t total = opt_const_value(count) + opt_const_value(inner->operands[0]);
    // (x << 3) << 4 becomes x << 7, but 20 + 15 = 35 is left alone: two shifts push every bit out,
    // while a single shift by 35 may wrap to 3.
    if (total < 0 || total >= width)
      return nullptr;
    node = opt_unshare(node);
    IlNode *value = inner->operands[1];
    IlNode *sum = opt_new_const(count->data_type, count->size, total);
    opt_set_operand(node, 0, sum);
    il_release_node(sum, false);
    opt_set_operand(node, 1, value);
    return node;
  }
  return nullptr;
}

// Division, remainder and multiplication by a negative power of two.
IlNode *negative_power_of_two(IlNode *node) {
  IlNode *c = node->operands[0];
  if (!is_const(c) || c->data_type != 5)
    return nullptr;
  int64_t v = opt_const_value(c);
  // For -8 the twin 8 has a single bit and passes; for -6 the twin 6 has two and is refused. The
  // twin must also fit the constant's size: -128 in one byte would need 128.
  if (v >= 0 || v == INT64_MIN || !std::has_single_bit(static_cast<uint64_t>(-v)) ||
      !value_fits_size(static_cast<int32_t>(-v), static_cast<int32_t>((-v) >> 32), 0, c, true))
    return nullptr; // the most negative value has no positive twin
  node = opt_unshare(node);
  IlNode *positive = opt_new_const(c->data_type, c->size, -v);
  opt_set_operand(node, 0, positive);
  il_release_node(positive, false);
  // A remainder takes its sign from the dividend, so the divisor's sign is irrelevant: 13 % -8 and
  // 13 % 8 are both 5.
  if (node->opcode == 15)
    return opt_simplify_binary(node);
  IlNode *inner = opt_simplify_const_operand(node);
  // The sign moves outside: 20 / -8 is -(20 / 8) = -2, exact because division truncates toward
  // zero.
  IlNode *neg = opt_new_node(2, inner->data_type, inner->size, inner);
  il_release_node(inner, false);
  return opt_simplify_unary(neg);
}

// Puts the operands of a chain, or the two sides of a relation, into canonical order. If another
// node ends up as operand 0 of a relation, its sides were exchanged and the relation must be
// reversed to keep its meaning.
IlNode *sort_chain(IlNode *node) {
  const bool relational = is_relational(node);
  IlNode *first_before = node->operands[0];
  OperandEntry *array = nullptr;
  int count = opnd_chain_collect(&array, node, 0, false);
  if (count == 0)
    return node;
  opnd_chain_sort_canonical(array, count);
  il_compute_height(node);
  if (relational && node->operands[0] != first_before)
    node->opcode = il_reverse_relation(node->opcode);
  return node;
}

} // namespace

// Returns as soon as a rule has replaced the node, so callers must store the result and not go on
// using `node`. Nodes with a missing operand or non-integer types other than floating point come
// back unchanged.
IlNode *opt_simplify_binary(IlNode *node) {
  if (node->operand_count != 2 || node->operands[0] == nullptr || node->operands[1] == nullptr)
    return node;
  IlNode *op1 = node->operands[0];
  // 1. Dispatch.
  if (node->data_type == 11 ||
      (is_relational(node) && opt_is_int_type(node->data_type) && op1->data_type == 11))
    return opt_simplify_float_binary(node);
  if (!opt_is_int_type(node->data_type) || !opt_is_int_type(op1->data_type))
    return node;

  // Rewrites that reshape arithmetic would move or drop an overflow check:
  // checked nodes keep their operations.
  const bool checked = opt_overflow_check_applies(node);

  // 2. Negations.
  const uint8_t code = node->opcode;
  bool neg1 = node->operands[0]->opcode == 2;
  bool neg2 = node->operands[1]->opcode == 2;
  if (code == 13 && (neg1 || neg2))
    walk_state.add_neg_pending = true;
  if (neg1 && neg2 && node->operands[0] != node->operands[1] && !checked) {
    // The signs cancel in products and quotients and move outside in sums and remainders: (-7) %
    // (-3) is -(7 % 3) = -1.
    if (code == 13 || code == 14 || code == 15 || code == 16) {
      node = opt_unshare(node);
      strip_negation(node, 0);
      strip_negation(node, 1);
      il_compute_height(node);
      IlNode *inner = opt_simplify_binary(node);
      if (code == 14 || code == 16)
        return inner;
      IlNode *neg = opt_new_node(2, inner->data_type, inner->size, inner);
      il_release_node(inner, false);
      return opt_simplify_unary(neg);
    }
    // (-y) - (-x) is (-y) + x, so only operand 0 loses its negation.
    if (code == 17) {
      node = opt_unshare(node);
      strip_negation(node, 0);
      node->opcode = 13;
      il_compute_height(node);
      return node;
    }
  }

  // 3. Canonical order.
  op1 = node->operands[0];
  IlNode *op2 = node->operands[1];
  // Operand 0 gets the constant, or else the shallower tree.
  if ((!is_const(op1) && is_const(op2)) || op2->height < op1->height) {
    if ((attrs(node) & IL_COMMUTATIVE) || is_relational(node)) {
      node = opt_unshare(node);
      swap_operands(node);
      if (is_relational(node))
        node->opcode = il_reverse_relation(node->opcode);
    } else if (node->opcode == 17 && !opt_overflow_check_applies(node)) {
      node = opt_unshare(node);
      swap_operands(node);
      node->opcode = 13;
      // After the swap operand 1 is the former subtrahend, so it takes the minus sign: 5 - x
      // becomes 5 + (-x).
      node->operands[1] = opt_negate_tree(node->operands[1]);
      il_compute_height(node);
      walk_state.add_neg_pending = true;
    }
  }

  // 4. Equality with zero.
  if (node->opcode == 18 && il_is_compare_with_zero(node))
    if (IlNode *r = compare_with_zero(node))
      return r;

  // 5. Narrowing.
  if (!checked && node->operand_count == 2)
    if (IlNode *r = opt_narrow_binary(node))
      return r;

  // 6. Identical operands.
  if (IlNode *r = identical_operands(node))
    return r;

  // 7. Addresses of one symbol.
  if (is_relational(node) || node->opcode == 17 || node->opcode == 93)
    if (IlNode *r = same_symbol_addresses(node))
      return r;

  // 8. Subtraction to addition. A checked one only when the negated constant
  // fits the node's size: x - (-128) on a byte is not x + (-128).
  op1 = node->operands[0];
  // Sizes above 2 use the 32-bit bound, 8 bytes included, so a checked subtraction of a constant
  // at or below INT32_MIN stays a subtraction.
  const int64_t lowest = node->size == 1 ? INT8_MIN : node->size == 2 ? INT16_MIN : INT32_MIN;
  if (node->opcode == 17 &&
      (!opt_overflow_check_applies(node) || (is_const(op1) && opt_const_value(op1) > lowest))) {
    node = opt_unshare(node);
    op1 = node->operands[0];
    if (is_const(op1)) {
      // Negated as unsigned, because negating INT64_MIN as a signed value would overflow.
      uint64_t negated = 0 - static_cast<uint64_t>(opt_const_value(op1));
      IlNode *neg = opt_new_const(5, op1->size, static_cast<int64_t>(negated));
      opt_set_operand(node, 0, neg);
      il_release_node(neg, false);
    } else {
      node->operands[0] = opt_negate_tree(op1);
      walk_state.add_neg_pending = true;
    }
    node->opcode = 13;
    il_compute_height(node);
  }

  // Read after step 8, which may have changed the opcode; steps 9 to 11 go by the attributes of
  // the new one.
  const uint32_t a = attrs(node);
  op1 = node->operands[0];
  op2 = node->operands[1];
  // 9. Re-association with a constant.
  if ((a & IL_ASSOCIATIVE) && !checked && node->use_count <= 1 && op2->opcode == node->opcode &&
      op2->use_count == 1 && op2->operand_count == 2 && is_const(op2->operands[0]) &&
      !is_const(op1)) {
    // x + (y + 3) becomes (y + x) + 3, lifting the constant to where an outer constant can meet
    // it. The pointers only trade places, so use counts stay right, but op2 now has another value
    // and must have no other user.
    node->operands[0] = op2->operands[0];
    op2->operands[0] = op1;
    il_compute_height(op2);
    il_compute_height(node);
  }

  // 10. Chain merging.
  op1 = node->operands[0];
  op2 = node->operands[1];
  if ((a & IL_COMMUTATIVE) && (a & IL_ASSOCIATIVE) && !checked && node->use_count <= 1 &&
      op1->opcode == node->opcode && op2->opcode == node->opcode && op1 != op2 &&
      (op1->use_count == 1 || op2->use_count == 1)) {
    // Only a chain used once may be rearranged. When both qualify, the shallower one is rotated.
    if (op1->use_count == 1) {
      if (op2->use_count == 1 && op2->height < op1->height)
        opt_rotate_chain(op2, node, 0);
      else
        opt_rotate_chain(op1, node, 1);
    } else {
      opt_rotate_chain(op2, node, 0);
    }
    il_compute_height(node);
    // Rotation can leave a constant in operand 1. A bare swap is enough, as the operator is
    // commutative.
    if (is_const(node->operands[1]) && !is_const(node->operands[0]))
      swap_operands(node);
  }

  // 11. Operand sorting.
  op1 = node->operands[0];
  op2 = node->operands[1];
  if (!is_const(op1) && !checked) {
    IlNode *parent = walk_parent();
    // Sorting waits for the topmost node of a chain, so that a long chain is not sorted again at
    // each level.
    bool chain_top = (a & IL_ASSOCIATIVE) && walk_state.in_stmt_walk &&
                     (parent == nullptr || parent->opcode != node->opcode);
    bool plain_relation =
        is_relational(node) && op1->opcode != node->opcode && op2->opcode != node->opcode;
    if ((chain_top && node->use_count <= 1) || (plain_relation && node->use_count <= 1))
      node = sort_chain(node);
  }

  // 12. Doubling.
  op1 = node->operands[0];
  op2 = node->operands[1];
  // A use count of 2 means that this addition is the only user, so the inner node goes away with
  // it.
  if (node->opcode == 13 && !checked && op1 == op2 && op1->use_count == 2 &&
      op1->operand_count == 2) {
    IlNode *value = nullptr;
    int64_t shift = 0;
    if (op1->opcode == 13 && op1->operands[0] == op1->operands[1]) {
      value = op1->operands[0];
      // t + t added to itself is 4t, hence a shift by 2; (t << 3) added to itself is t << 4.
      shift = 2;
    } else if ((op1->opcode == 48 || op1->opcode == 50) && is_const(op1->operands[0])) {
      value = op1->operands[1];
      shift = opt_const_value(op1->operands[0]) + 1;
    }
    if (value != nullptr) {
      IlNode *count = opt_new_const(value->data_type == 5 ? 5 : 6, 4, shift);
      IlNode *r = opt_new_node(50, node->data_type, node->size, count, value);
      il_release_node(count, false);
      return opt_simplify_binary(give(node, r));
    }
  }

  // 13. Redundant mask.
  if (node->opcode == 44 && is_const(op1)) {
    auto v = static_cast<uint64_t>(opt_const_value(op1));
    // Only the run of ones from bit 0 counts. Mask 0xFF gives 8, so on a 4-byte operand the upper
    // 24 bits must be known zero for the mask to go.
    int ones = std::countr_one(v);
    if (ones > 0 && ones < 64 && il_high_bits_zero(op2, op2->size * 8 - ones))
      return walk_replace(node, op2);
  }

  // 14. By operator.
  switch (checked ? 0 : node->opcode) {
  case 13:
  case 17:
    if (IlNode *r = common_factor(node))
      return r;
    break;
  case 14:
  case 15:
  case 16:
    if (IlNode *r = negative_power_of_two(node))
      return r;
    break;
  case 44:
  case 45:
    if (IlNode *r = logic_rules(node))
      return r;
    break;
  case 48:
  case 49:
  case 50:
  case 51:
    if (IlNode *r = shift_rules(node))
      return r;
    break;
  default:
    break;
  }

  // 15. Constant operand.
  if (is_const(node->operands[0]) || is_const(node->operands[1]))
    return opt_simplify_const_operand(node);
  return node;
}

// Opcodes without a case in step 14, such as 79 and 95, still pass through the general steps.
void walk_install_integer_rules() {
  for (uint8_t code :
       {13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 44, 45, 46, 48, 49, 50, 51, 79, 93, 95})
    walk_handler_table[code] = opt_simplify_binary;
}
