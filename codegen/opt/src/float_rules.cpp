// Floating-point binary rules and the folding of floating operations on
// pooled constants.
#include "driver/messages.h"
#include "driver/options.h"
#include "il/il.h"
#include "opt/const_pool.h"
#include "opt/expr_rules.h"
#include "opt/float_fold.h"
#include "opt/lists.h"
#include "opt/tree_utils.h"
#include "rule_build.h"
#include "symbols/static_data.h"
#include "symbols/symbol.h"

#include <cmath>
#include <cstring>

FpReleaseHook fp_release_hook;

namespace {

constexpr uint32_t SYM_CONST_ITEM = 0x00000010;

void release_operand(IlNode *op) {
  if (fp_release_hook != nullptr)
    fp_release_hook(op);
  opt_delete_tree(op, false, false);
}

// Makes `node` a load of the pooled `item` at offset 0.
void become_item_load(IlNode *node, IlSymbol *item) {
  node->opcode = 30;
  node->symbol = item;
  node->sym_class = item->storage_class;
  node->value1 = node->value2 = 0;
  node->operand_count = 0;
  node->height = 1;
  node->data_type = 11;
  node->flags &= ~NODE_KEPT_WIDE;
  if (opt_state.level >= 3 && node->attach_kind == ATTACH_NONE) {
    ListCell *cell = list_new_cell(item);
    cell->flags = ALIAS_READ;
    node->attach = cell;
    node->attach_kind = ATTACH_ALIAS_LIST;
  }
}

IlSymbol *pool_item(long double value, int32_t size) {
  uint8_t bytes[16] = {};
  if (size == 4) {
    auto f = static_cast<float>(value);
    std::memcpy(bytes, &f, 4);
  } else if (size == 8) {
    auto d = static_cast<double>(value);
    std::memcpy(bytes, &d, 8);
  } else {
    fp_to_bytes(value, bytes);
  }
  IlSymbol *item = const_pool_find(bytes, size, true);
  if (item != nullptr && size == 4 && value == 0 && !std::signbit(value) &&
      il_float_zero == nullptr)
    il_float_zero = item;
  return item;
}

bool parent_wants_own_size() {
  IlNode *p = walk_parent(0);
  if (p == nullptr)
    return false;
  return p->opcode == 12 || p->opcode == 26 || p->opcode == 39 || p->opcode == 41 ||
         (il_attr_table[p->opcode].attributes & IL_RELATIONAL);
}

// Steps shared by both folds once the value is known and the operands gone.
IlNode *finish_fold(IlNode *node, bool int_result) {
  node->operand_count = 0;
  node->height = 1;
  node->value2 = 0;
  if (int_result) {
    node->opcode = 27;
    node->symbol = nullptr;
    node->value1 = static_cast<int32_t>(static_cast<uint64_t>(fp_result_int));
    node->value2 = static_cast<int32_t>(static_cast<uint64_t>(fp_result_int) >> 32);
    il_normalize_constant(node);
    return node;
  }
  long double r = fp_result_float;
  int32_t m = fp_min_exact_size(r);
  int32_t s = m;
  bool kept_wide = true;
  if (node->size < m && !backend_options.fp_extended_folding &&
      (node->use_count > 1 || !walk_state.in_stmt_walk || parent_wants_own_size()))
    s = node->size;
  if (s == 4 || s == 8) {
    long double rounded;
    if (fp_round_to(r, s, &rounded)) {
      r = rounded;
    } else if (!backend_options.fp_extended_folding) {
      s = m;
      kept_wide = false;
    }
  }
  IlSymbol *item = pool_item(r, s);
  if (item == nullptr)
    msg_cannot_generate();
  if (s == node->size) {
    become_item_load(node, item);
    return node;
  }
  IlNode *load = il_new_node(30, 2);
  il_copy_node(load, node);
  load->next = load->prev = nullptr;
  load->attach = nullptr;
  load->attach_kind = ATTACH_NONE;
  load->extra = nullptr;
  load->size = s;
  load->use_count = load->ref_count = 0;
  become_item_load(load, item);
  load->pass_stamp = opt_pass_number;
  node->opcode = 65;
  node->data_type = 11;
  node->symbol = nullptr;
  node->value1 = 0;
  node->operands[0] = rb_take(load);
  node->operand_count = 1;
  node->height = 2;
  if (kept_wide)
    node->flags |= NODE_KEPT_WIDE;
  else
    node->flags &= ~NODE_KEPT_WIDE;
  return node;
}

bool is_power_of_two(long double v) {
  uint8_t b[16];
  fp_to_bytes(v, b);
  unsigned exponent = (unsigned(b[9] & 0x7F) << 8) | b[8];
  for (int i = 0; i < 7; ++i)
    if (b[i] != 0)
      return false;
  return b[7] == 0x80 && exponent != 0x7FFF;
}

bool is_single_zero(const IlNode *a) {
  if (a->opcode != 30 || a->data_type != 11 || a->size != 4)
    return false;
  const uint8_t zero[4] = {};
  IlSymbol *z = const_pool_find(zero, 4, false);
  return z != nullptr && a->symbol == z;
}

IlNode *simplify_float_binary(IlNode *node) {
  if (node->operand_count < 2)
    return node;
  IlNode *a = node->operands[0];
  IlNode *b = node->operands[1];
  uint8_t op = node->opcode;
  // (-x) + y is y - x; y - (-x) is y + x.
  if ((op == 13 || op == 17) && a->opcode == 2 && node->data_type == 11) {
    opt_set_operand(node, 0, a->operands[0]);
    node->opcode = op = op == 13 ? 17 : 13;
    a = node->operands[0];
  }
  // (-y) - x is -(x + y).
  if (op == 17 && node->use_count == 1 && b->opcode == 2 && node->data_type == 11) {
    opt_set_operand(node, 1, b->operands[0]);
    node->opcode = 13;
    IlNode *neg = rb_node(2, node->data_type, node->size, node);
    return neg;
  }
  if (op == 14 && il_is_float_var_ref(a) && !il_is_float_var_ref(b)) {
    long double v;
    if (il_float_ref_value(a, &v) && is_power_of_two(v) &&
        (a->size == 4 || a->size == 8 || a->size == 16)) {
      long double recip;
      if (fp_reciprocal(v, a->size, &recip)) {
        IlNode *ref = opt_new_float_ref(recip, a->size);
        opt_set_operand(node, 0, ref);
        --ref->use_count;
        --ref->ref_count;
        node->opcode = 16;
        return node;
      }
    }
  }
  if (op == 16 && il_is_float_var_ref(a) != il_is_float_var_ref(b)) {
    int k = il_is_float_var_ref(a) ? 0 : 1;
    long double v;
    if (il_float_ref_value(node->operands[k], &v) && v == 2.0L) {
      opt_set_operand(node, k, node->operands[1 - k]);
      node->opcode = 13;
      return node;
    }
  }
  if ((op == 18 || op == 23) && is_single_zero(a) && b->opcode == 65 && b->data_type == 11) {
    IlNode *v = b->operands[0];
    if (v->opcode == 65 && v->data_type == 11)
      v = v->operands[0];
    if (opt_is_int_type(v->data_type)) {
      IlNode *zero = opt_new_const(v->data_type, v->size, 0);
      opt_set_operand(node, 1, v);
      opt_set_operand(node, 0, zero);
      --zero->use_count;
      --zero->ref_count;
      return node;
    }
  }
  if (il_is_float_var_ref(a) && il_is_float_var_ref(b))
    return opt_fold_float_binary(node);
  return node;
}

} // namespace

const IlNode *il_strip_conversions(const IlNode *node) {
  while (node->opcode == 65 && node->operand_count == 1) {
    const IlNode *v = node->operands[0];
    bool widening = node->data_type == 11 && v->data_type == 11 && v->size < node->size;
    if (!(node->flags & NODE_KEPT_WIDE) && !widening)
      break;
    node = v;
  }
  return node;
}

IlNode *il_strip_conversions(IlNode *node) {
  return const_cast<IlNode *>(il_strip_conversions(static_cast<const IlNode *>(node)));
}

bool il_is_float_var_ref(const IlNode *node) {
  const IlNode *s = il_strip_conversions(node);
  return s->opcode == 30 && s->data_type == 11 && s->symbol != nullptr &&
         (s->symbol->flags & SYM_CONST_ITEM) && s->value2 == 0;
}

bool il_float_ref_value(const IlNode *node, long double *value) {
  if (!il_is_float_var_ref(node))
    return false;
  const IlNode *s = il_strip_conversions(node);
  uint8_t bytes[16];
  if (!static_float_value(s->symbol, bytes))
    return false;
  if (s->size != 4 && s->size != 8 && s->size != 16)
    return false;
  *value = fp_from_bytes(bytes, s->size);
  return true;
}

bool il_float_const_repeats_word(const IlNode *node) {
  long double v;
  if (!il_float_ref_value(node, &v))
    return false;
  uint8_t b[16] = {};
  if (node->size == 4)
    return true;
  if (node->size == 8) {
    auto d = static_cast<double>(v);
    std::memcpy(b, &d, 8);
    return std::memcmp(b, b + 4, 4) == 0;
  }
  fp_to_bytes(v, b);
  return std::memcmp(b, b + 4, 4) == 0 && std::memcmp(b, b + 8, 2) == 0;
}

IlNode *opt_new_float_ref(long double value, int32_t size) {
  IlSymbol *item = pool_item(value, size);
  if (item == nullptr)
    msg_cannot_generate();
  IlNode *load = opt_new_node(30, 11, size, nullptr);
  become_item_load(load, item);
  return load;
}

IlNode *opt_fold_float_unary(IlNode *node) {
  if (node->operand_count != 1)
    return node;
  IlNode *v = node->operands[0];
  long double x = 0;
  if (v->data_type == 11 && !il_float_ref_value(v, &x))
    return node;
  if (v->data_type != 11 && v->opcode != 27)
    return node;
  bool wide = backend_options.fp_extended_folding ||
              (backend_options.source_language == 8 && node->opcode == 65 &&
               node->data_type == 11 && v->data_type != 11);
  if (!(wide ? fp_eval_unary_wide(node, x) : fp_eval_unary(node, x)))
    return node;
  bool int_result = node->data_type != 11;
  release_operand(v);
  node->operands[0] = nullptr;
  return finish_fold(node, int_result);
}

IlNode *opt_fold_float_binary(IlNode *node) {
  if (node->operand_count != 2)
    return node;
  IlNode *a = node->operands[0];
  IlNode *b = node->operands[1];
  long double va;
  long double vb;
  if (!il_float_ref_value(a, &va) || !il_float_ref_value(b, &vb))
    return node;
  if (!fp_eval_binary(node, va, vb))
    return node;
  bool int_result = node->opcode >= 18 && node->opcode <= 23;
  release_operand(a);
  if (b != a)
    release_operand(b);
  else
    opt_delete_tree(b, false, false);
  node->operands[0] = node->operands[1] = nullptr;
  return finish_fold(node, int_result);
}

IlNode *opt_fold_float_unary_hooked(IlNode *node, FpReleaseHook hook) {
  FpReleaseHook saved = fp_release_hook;
  fp_release_hook = hook;
  IlNode *r = opt_fold_float_unary(node);
  fp_release_hook = saved;
  return r;
}

IlNode *opt_fold_float_binary_hooked(IlNode *node, FpReleaseHook hook) {
  FpReleaseHook saved = fp_release_hook;
  fp_release_hook = hook;
  IlNode *r = opt_fold_float_binary(node);
  fp_release_hook = saved;
  return r;
}

void walk_install_float_rules() { opt_rule_hooks.simplify_float_binary = simplify_float_binary; }
