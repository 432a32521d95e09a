// Narrowing of binary integer operations on converted operands: an operation
// on widened values runs in the values' own width when whatever reads the
// result cannot tell, or a narrowing conversion of it runs wide when the bits
// it drops are known zero.
//
// Only the operations whose low result bits depend on the low operand bits
// alone are narrowed (addition, subtraction, multiplication, and, or,
// exclusive or, left shifts) and the comparisons; right shifts, division and
// remainder keep their width, except a signed one of a widened unsigned value
// by a constant that is not negative, which is the unsigned one.
#include "narrow_binary.h"

#include "opt/expr_rules.h"
#include "opt/rules.h"
#include "rule_build.h"

namespace {

bool is_conv(const IlNode *n) { return n->opcode == 65 && n->operand_count == 1; }
bool is_relational(const IlNode *n) { return il_attr_table[n->opcode].attributes & IL_RELATIONAL; }
bool is_ordered(uint8_t code) { return code >= 19 && code <= 22; }
bool is_logic(uint8_t code) { return code == 44 || code == 45 || code == 46; }
bool is_left_shift(uint8_t code) { return code == 48 || code == 50; }
bool is_unsigned_kind(uint8_t t) { return t == 6 || t == 4; }

bool narrowable_code(uint8_t code) {
  return code == 13 || code == 16 || code == 17 || is_logic(code) || is_left_shift(code) ||
         (code >= 18 && code <= 23);
}

// The value below a conversion, when it is an integer of a width the rules use.
IlNode *converted(IlNode *n) {
  if (!is_conv(n) || !opt_is_int_type(n->data_type))
    return nullptr;
  IlNode *a = n->operands[0];
  if (!opt_is_int_type(a->data_type) || a->data_type == 22 || n->data_type == 22)
    return nullptr;
  if (a->size != 1 && a->size != 2 && a->size != 4)
    return nullptr;
  return a;
}

// How the signedness of an ordered comparison survives the narrowing.
enum class Sign { Keep, Unsigned, Refuse };

Sign ordered_sign(uint8_t code, const IlNode *conv, const IlNode *a) {
  if (!is_ordered(code) || conv->data_type == a->data_type)
    return Sign::Keep;
  if (a->size > conv->size)
    return Sign::Keep; // the caller asks for values that are the same number at both widths
  if (a->size == conv->size)
    return Sign::Refuse; // the same bits read another way
  if (conv->data_type != 5 && a->data_type != 5)
    return Sign::Keep; // both of an unsigned kind
  if (conv->data_type == 5 && is_unsigned_kind(a->data_type))
    return Sign::Keep; // a zero extension: the unsigned narrow compare agrees
  if (is_unsigned_kind(conv->data_type) && a->data_type == 5)
    return Sign::Unsigned; // a sign extension seen unsigned: compare unsigned narrow
  return Sign::Refuse;
}

// Whether the widths let the node run in a's width; `other` is the second
// narrowed value (null for a constant). `exact` says that an and, or or
// exclusive or of the narrow values gives the wide result's bits too.
bool widths_allow(IlNode *node, const IlNode *conv, IlNode *a, IlNode *other, bool exact) {
  const uint8_t code = node->opcode;
  const bool relational = is_relational(node);
  if (a->size == conv->size)
    return true;
  if (a->size < conv->size)
    return relational || (exact && is_logic(code)) || opt_narrow_use_ok(a, node, 0);
  // a wider: the narrow conversion drops bits that are known zero. Only
  // values whose low bits depend on low bits, and comparisons of values
  // that are the same number at both widths.
  if (!relational && (a->size != 4 || is_left_shift(code)))
    return false;
  int k = (a->size - conv->size) * 8;
  if (is_ordered(code) && conv->data_type == 5)
    ++k; // the narrow sign bit too
  return il_high_bits_zero(a, k) && (other == nullptr || il_high_bits_zero(other, k));
}

// The node now computes in its operands' width: a relation keeps its result,
// any other operation takes the width and is put under a conversion back.
IlNode *finish(IlNode *node, uint8_t old_type, int32_t old_size) {
  il_compute_height(node);
  if (is_relational(node))
    return opt_simplify_binary(node);
  const IlNode *a = node->operands[1];
  node->data_type = a->data_type;
  node->size = a->size;
  if (node->opcode == 13 && node->data_type == 4)
    node->opcode = 94;
  IlNode *inner = opt_simplify_binary(node);
  IlNode *conv = opt_new_node(65, old_type, old_size, inner);
  il_release_node(inner, false); // the conversion takes over the slot's use
  return opt_simplify_unary(conv);
}

// Operand `i` becomes `value`; with `as_unsigned` a same-width unsigned view
// of it (a conversion).
void set_narrow(IlNode *node, int i, IlNode *value, bool as_unsigned) {
  if (as_unsigned) {
    IlNode *view = opt_new_node(65, 6, value->size, value);
    opt_set_operand(node, i, view);
    il_release_node(view, false);
    return;
  }
  opt_set_operand(node, i, value);
}

// Both operands conversions of values of one type and size (or a relation
// as the second operand, taken as a value of a's width).
IlNode *narrow_both(IlNode *node) {
  IlNode *c1 = node->operands[0];
  IlNode *c2 = node->operands[1];
  IlNode *a = converted(c1);
  if (a == nullptr)
    return nullptr;
  IlNode *b = converted(c2);
  const bool relation_operand = b == nullptr;
  if (relation_operand) {
    if (!is_relational(c2) || c2->use_count != 1 || is_relational(node) ||
        !opt_is_int_type(c2->operands[0]->data_type))
      return nullptr;
  } else if (b->data_type != a->data_type || b->size != a->size || c2->data_type != c1->data_type ||
             c2->size != c1->size) {
    return nullptr;
  }
  if (!opt_walk_is_late() && a->size != c1->size)
    return nullptr;
  Sign sign = ordered_sign(node->opcode, c1, a);
  if (sign == Sign::Refuse ||
      !widths_allow(node, c1, a, relation_operand ? nullptr : b, !relation_operand))
    return nullptr;
  if (relation_operand && a->size > c1->size)
    return nullptr;
  if (!opt_may_drop_conversion(c1, node, 0) ||
      (!relation_operand && !opt_may_drop_conversion(c2, node, 1)))
    return nullptr;
  const uint8_t old_type = node->data_type;
  const int32_t old_size = node->size;
  const bool as_unsigned = sign == Sign::Unsigned;
  set_narrow(node, 0, a, as_unsigned);
  if (relation_operand) {
    c2->data_type = a->data_type; // 0 or 1 in any width
    c2->size = a->size;
  } else {
    set_narrow(node, 1, b, as_unsigned);
  }
  return finish(node, old_type, old_size);
}

// A constant and a conversion.
IlNode *narrow_with_constant(IlNode *node) {
  IlNode *c = node->operands[0];
  IlNode *conv = node->operands[1];
  IlNode *a = converted(conv);
  if (a == nullptr || (a->data_type == 4 && conv->size == 8))
    return nullptr;
  if (!opt_walk_is_late() && a->size != conv->size)
    return nullptr;
  const uint8_t code = node->opcode;
  const bool relational = is_relational(node);
  const bool fits = value_fits_size(c->value1, c->value2, 0, a, false);
  if (a->size < conv->size) {
    if (is_left_shift(code))
      return nullptr; // the constant is the count
    if (!fits && !(is_logic(code) && !relational))
      return nullptr;
  }
  if (a->size > conv->size) {
    if (!value_fits_size(c->value1, c->value2, 0, conv, false))
      return nullptr;
    if (relational && !il_high_bits_zero(c, c->size * 8 - conv->size * 8 + 1))
      return nullptr; // the constant must be the same number at both widths
  }
  Sign sign = ordered_sign(code, conv, a);
  if (sign == Sign::Refuse || !widths_allow(node, conv, a, nullptr, fits))
    return nullptr;
  if (!opt_may_drop_conversion(conv, node, 1))
    return nullptr;
  const uint8_t old_type = node->data_type;
  const int32_t old_size = node->size;
  const bool as_unsigned = sign == Sign::Unsigned;
  IlNode *k = opt_new_const(as_unsigned ? 6 : a->data_type, a->size, opt_const_value(c));
  opt_set_operand(node, 0, k);
  il_release_node(k, false);
  set_narrow(node, 1, a, as_unsigned);
  return finish(node, old_type, old_size);
}

// A signed quotient, remainder or right shift of a value widened from an
// unsigned one by a constant that is not negative: the dividend is not
// negative, so the operation is the unsigned one in the value's own width.
IlNode *narrow_unsigned_quotient(IlNode *node) {
  IlNode *c = node->operands[0];
  IlNode *conv = node->operands[1];
  IlNode *a = converted(conv);
  // Only a value read from memory: the selection widens a narrow load before
  // it divides or shifts it, but shifts a narrow value already in a register
  // (a call's result) with whatever its upper bits hold.
  if (a == nullptr || (a->opcode != 30 && a->opcode != 6) || node->data_type != 5 ||
      conv->data_type != 5 || (a->data_type != 6 && a->data_type != 4 && a->data_type != 2) ||
      a->size > conv->size || node->size != conv->size)
    return nullptr;
  if (!opt_walk_is_late() && a->size != conv->size)
    return nullptr;
  const int64_t k = opt_const_value(c);
  if (k <= 0 || !value_fits_size(c->value1, c->value2, 0, a, false))
    return nullptr;
  if (node->opcode == 49 && k >= 8 * a->size)
    return nullptr;
  // At the same width the value must not have the sign bit of the signed view.
  if (a->size == conv->size && !il_high_bits_zero(a, 1))
    return nullptr;
  if (!opt_may_drop_conversion(conv, node, 1))
    return nullptr;
  const uint8_t old_type = node->data_type;
  const int32_t old_size = node->size;
  IlNode *narrow_k = opt_new_const(a->data_type, a->size, k);
  opt_set_operand(node, 0, narrow_k);
  il_release_node(narrow_k, false);
  opt_set_operand(node, 1, a);
  if (node->opcode == 49)
    node->opcode = 51;
  return finish(node, old_type, old_size);
}

} // namespace

namespace {

IlNode *narrow_add_immediate_once(IlNode *node) {
  IlNode *v = node->operands[0];
  IlNode *u = converted(v);
  if (u == nullptr || node->use_count != 1 || !opt_is_int_type(node->data_type) ||
      node->data_type == 22 || (node->attach_kind == ATTACH_OVERFLOW && node->attach != nullptr))
    return nullptr;
  if (!opt_walk_is_late() && u->size != v->size)
    return nullptr;
  const int32_t i = node->value1;
  if (u->size < v->size) {
    if (!value_fits_size(i, i < 0 ? -1 : 0, 0, u, false) || !opt_narrow_use_ok(u, node, 0))
      return nullptr;
  } else if (u->size > v->size) {
    if (u->size != 4 || !il_high_bits_zero(u, (u->size - v->size) * 8))
      return nullptr;
  }
  if (!opt_may_drop_conversion(v, node, 0))
    return nullptr;
  const uint8_t old_type = node->data_type;
  const int32_t old_size = node->size;
  opt_set_operand(node, 0, u);
  node->data_type = u->data_type;
  node->size = u->size;
  IlNode *inner = opt_simplify_add_immediate(node);
  IlNode *conv = opt_new_node(65, old_type, old_size, inner);
  il_release_node(inner, false);
  return opt_simplify_unary(conv);
}

// Moves `from`'s content (operands included, no use changes) into `to`,
// which keeps its own counts and place; `from`'s shell is freed.
void take_content(IlNode *to, IlNode *from) {
  const auto uses = to->use_count;
  const auto refs = to->ref_count;
  IlNode *next = to->next, *prev = to->prev;
  const auto stamp = to->pass_stamp;
  il_copy_node(to, from);
  to->use_count = uses;
  to->ref_count = refs;
  to->next = next;
  to->prev = prev;
  to->pass_stamp = stamp;
  from->operand_count = 0;
  from->use_count = from->ref_count = 1;
  il_release_node(from, true);
}

// A node used once more by the evaluate-and-discard statement that is its
// parent: the value the later user reads keeps its width as a conversion of
// the narrowed operation, and the discard evaluates the narrowed operation
// itself, which both then share.
IlNode *narrow_for_discard(IlNode *node, IlNode *(*once)(IlNode *)) {
  IlNode *discard = discard_parent(node);
  if (node->use_count != 2 || discard == nullptr || node->attach_kind != ATTACH_NONE ||
      node->extra != nullptr)
    return nullptr;
  // The operation moves into a node of its own, used once, under an
  // identity conversion that stands for the later user's value meanwhile.
  IlNode *op = il_new_node(node->opcode, node->operand_count);
  il_copy_node(op, node);
  op->next = op->prev = nullptr;
  op->use_count = op->ref_count = 1;
  node->opcode = 65;
  node->operands[0] = op;
  node->operand_count = 1;
  IlNode *r = once(op);
  if (r == nullptr) {
    take_content(node, op);
    return nullptr;
  }
  node->operands[0] = r;
  if (r->use_count == 1 && r->ref_count == 1 && r->attach_kind != ATTACH_ALIAS_LIST)
    take_content(node, r);
  il_compute_height(node);
  if (node->opcode != 65 || node->operand_count != 1)
    return node; // changed in place, no narrow value to share
  IlNode *narrow = rb_take(node->operands[0]);
  --node->use_count;
  --node->ref_count;
  discard->data_type = narrow->data_type;
  discard->size = narrow->size;
  return narrow;
}

} // namespace

IlNode *opt_narrow_add_immediate(IlNode *node) {
  if (node->use_count == 2)
    return narrow_for_discard(node, narrow_add_immediate_once);
  return narrow_add_immediate_once(node);
}

IlNode *opt_narrow_under_conversion(IlNode *node) {
  IlNode *v = node->operands[0];
  if (v->opcode != 5 && v->opcode != 2 && v->opcode != 97)
    return nullptr;
  if (v->operand_count != 1 || v->use_count != 1 || !opt_walk_is_late())
    return nullptr;
  if (v->attach_kind == ATTACH_OVERFLOW && v->attach != nullptr)
    return nullptr; // the check is on the wide result
  IlNode *inner = v->operands[0];
  IlNode *u = converted(inner);
  if (u == nullptr || !opt_is_int_type(v->data_type) || v->data_type == 22)
    return nullptr;
  if (node->size > u->size || (u->size > v->size && v->size != node->size))
    return nullptr;
  if (v->opcode == 5 && u->size < v->size &&
      !value_fits_size(v->value1, v->value1 < 0 ? -1 : 0, 0, u, true))
    return nullptr; // the low bits agree anyway; keep the immediate a value of u's width
  if (!opt_may_drop_conversion(inner, v, 0))
    return nullptr;
  opt_set_operand(v, 0, u);
  v->data_type = u->data_type;
  v->size = u->size;
  il_compute_height(v);
  if (node->data_type == v->data_type && node->size == v->size)
    return walk_replace(node, v);
  return node;
}

namespace {

IlNode *narrow_binary_once(IlNode *node) {
  if ((node->opcode == 14 || node->opcode == 15 || node->opcode == 49) && node->use_count == 1 &&
      node->operands[0]->opcode == 27 && is_conv(node->operands[1]) &&
      opt_is_int_type(node->operands[0]->data_type))
    return narrow_unsigned_quotient(node);
  if (!narrowable_code(node->opcode))
    return nullptr;
  if (!is_relational(node) && node->use_count != 1)
    return nullptr;
  IlNode *op1 = node->operands[0];
  IlNode *op2 = node->operands[1];
  if (!opt_is_int_type(op1->data_type) || !opt_is_int_type(op2->data_type))
    return nullptr;
  IlNode *r = nullptr;
  bool considered = false;
  if (is_conv(op1) && (is_conv(op2) || is_relational(op2))) {
    considered = true;
    r = narrow_both(node);
  } else if (op1->opcode == 27 && is_conv(op2)) {
    considered = true;
    r = narrow_with_constant(node);
  }
  if (r == nullptr && !considered && opt_state.level > 2 &&
      (opt_state.pass_flags & OPT_STAGE_TWO) && walk_state.in_stmt_walk)
    for (IlNode *op : {op1, op2})
      if (is_conv(op) && op->use_count > 1)
        opt_note_shared_conversion(op);
  return r;
}

} // namespace

IlNode *opt_narrow_binary(IlNode *node) {
  if (node->use_count == 2 && !is_relational(node) && narrowable_code(node->opcode))
    if (IlNode *r = narrow_for_discard(node, narrow_binary_once))
      return r;
  return narrow_binary_once(node);
}
