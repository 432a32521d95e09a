// Tree rewrites of the 64-bit built-in calls before selection: constant
// operands folded with 64-bit arithmetic, and 32-bit operations where only
// the low word of the result is used. Each takes a call used once and
// answers the node that replaces it (the call itself when nothing changes).
#include "select/builtin_ll_simplify.h"

#include "driver/options.h"
#include "il/il.h"

#include <cstdint>
#include <optional>

namespace {

IlNode *high_half(IlNode *call) {
  IlNode *h = call->prev;
  return h != nullptr && h->opcode == 128 && h->prev == call ? h : nullptr;
}

bool is_constant(const IlNode *n) {
  return n->opcode == 27 && n->result == nullptr && n->operand_count == 0;
}

// A value without operands that can be copied (the high word of a call
// cannot: it belongs to its call).
bool is_leaf(const IlNode *n) { return n->operand_count == 0 && n->opcode != 128; }

bool has_call(const IlNode *n) {
  if (n->opcode == 39 || n->opcode == 41)
    return true;
  for (int i = 0; i < n->operand_count; ++i)
    if (has_call(n->operands[i]))
      return true;
  return false;
}

uint64_t pair(const IlNode *low, const IlNode *high) {
  return static_cast<uint32_t>(low->value1) | (uint64_t{static_cast<uint32_t>(high->value1)} << 32);
}

int32_t sign_word(uint32_t v, uint8_t type) {
  return type != 6 && static_cast<int32_t>(v) < 0 ? -1 : 0;
}

void make_constant(IlNode *n, uint32_t v) {
  n->opcode = 27;
  n->value1 = static_cast<int32_t>(v);
  n->value2 = sign_word(v, n->data_type);
  n->size = 4;
  n->height = 1;
  n->operand_count = 0;
}

bool usable(const IlNode *call, int operands) {
  return call->use_count == 1 && call->ref_count == 1 && call->operand_count == operands &&
         call->result == nullptr;
}

// The call replaced by the constant v: the low word in its place, the high
// word in its high-word node.
IlNode *folded(IlNode *call, uint64_t v) {
  IlNode *low = il_new_node(27, 0);
  low->data_type = call->data_type;
  make_constant(low, static_cast<uint32_t>(v));
  low->use_count = low->ref_count = 1;
  low->line = call->line;
  if (IlNode *high = high_half(call))
    make_constant(high, static_cast<uint32_t>(v >> 32));
  il_release_node(call, true);
  return low;
}

// The call, used only for its low word, replaced by `n`; the operands the
// call had beside those `n` took over are released.
void drop_call(IlNode *call, std::initializer_list<int> dropped) {
  for (int i : dropped)
    il_release_node(call->operands[i], true);
  il_release_node(call, false);
}

// A 32-bit node whose operands are all constants folded to a constant.
IlNode *fold32(IlNode *n) {
  for (int i = 0; i < n->operand_count; ++i)
    if (!is_constant(n->operands[i]))
      return n;
  auto word = [&](int i) { return static_cast<uint32_t>(n->operands[i]->value1); };
  uint32_t v;
  switch (n->opcode) {
  case 13:
    v = word(1) + word(0);
    break;
  case 16:
    v = word(1) * word(0);
    break;
  case 17:
    v = word(1) - word(0);
    break;
  case 5:
    v = word(0) + static_cast<uint32_t>(n->value1);
    break;
  case 2:
    v = 0u - word(0);
    break;
  case 97:
    v = ~word(0);
    break;
  case 50:
    v = word(0) > 31 ? 0 : word(1) << word(0);
    break;
  case 65:
    v = word(0);
    break;
  default:
    return n;
  }
  IlNode *c = il_new_node(27, 0);
  c->data_type = n->data_type;
  make_constant(c, v);
  c->use_count = n->use_count;
  c->ref_count = n->ref_count;
  c->line = n->line;
  il_release_node(n, true);
  return c;
}

IlNode *new_node(uint8_t opcode, const IlNode *like, const IlNode *call,
                 std::initializer_list<IlNode *> operands) {
  IlNode *n = il_new_node(opcode, static_cast<uint16_t>(operands.size()));
  int i = 0;
  for (IlNode *o : operands)
    n->operands[i++] = o;
  n->operand_count = static_cast<uint16_t>(operands.size());
  n->data_type = like->data_type;
  n->size = 4;
  n->use_count = call->use_count;
  n->ref_count = call->ref_count;
  n->line = call->line;
  il_compute_height(n);
  return n;
}

IlNode *constant_count(uint32_t c) {
  IlNode *n = il_new_node(27, 0);
  n->data_type = 6;
  make_constant(n, c);
  n->use_count = n->ref_count = 1;
  return n;
}

// `high` becomes a copy of the leaf `word`, keeping its own counts.
void become_copy(IlNode *high, const IlNode *word) {
  int32_t uses = high->use_count, refs = high->ref_count;
  IlNode *next = high->next;
  il_copy_node(high, word);
  high->use_count = uses;
  high->ref_count = refs;
  high->next = next;
  high->prev = nullptr;
}

// The call replaced by its low word, its high-word node by a copy of its
// high word.
IlNode *pass_through(IlNode *call, IlNode *low, IlNode *high_word,
                     std::initializer_list<int> dropped) {
  if (IlNode *high = high_half(call)) {
    high->prev = nullptr;
    call->prev = nullptr;
    become_copy(high, high_word);
  }
  drop_call(call, dropped);
  return low;
}

std::optional<uint64_t> fold64(int opcode, uint64_t left, uint64_t right, bool is_signed) {
  auto sl = static_cast<int64_t>(left), sr = static_cast<int64_t>(right);
  switch (opcode) {
  case 13:
    return left + right;
  case 17:
    return left - right;
  case 16:
    return left * right;
  case 14:
  case 15:
    if (right == 0 || (is_signed && sl == INT64_MIN && sr == -1))
      return std::nullopt;
    if (is_signed)
      return static_cast<uint64_t>(opcode == 14 ? sl / sr : sl % sr);
    return opcode == 14 ? left / right : left % right;
  default:
    return std::nullopt;
  }
}

IlNode *binary(IlNode *call, uint8_t opcode) {
  if (!usable(call, 4))
    return call;
  IlNode **o = call->operands;
  if (high_half(call) != nullptr || opcode == 14 || opcode == 15) {
    for (int i = 0; i < 4; ++i)
      if (!is_constant(o[i]))
        return call;
    auto v = fold64(opcode, pair(o[2], o[3]), pair(o[0], o[1]), call->data_type == 5);
    return v ? folded(call, *v) : call;
  }
  if (has_call(o[1]) || has_call(o[3]))
    return call;
  IlNode *n = new_node(opcode, o[0], call, {o[0], o[2]});
  drop_call(call, {1, 3});
  return fold32(n);
}

IlNode *unary(IlNode *call, uint8_t opcode) {
  if (!usable(call, 2))
    return call;
  IlNode *low = call->operands[0], *high = call->operands[1];
  if (high_half(call) != nullptr) {
    if (!is_constant(low) || !is_constant(high))
      return call;
    uint64_t v = pair(low, high);
    if (opcode == 2)
      v = 0 - v;
    else if (opcode == 97)
      v = ~v;
    else if (static_cast<int64_t>(v) < 0)
      v = 0 - v;
    return folded(call, v);
  }
  // The low word of |x| depends on the high word's sign.
  if (opcode == 1 || has_call(high))
    return call;
  IlNode *n = new_node(opcode, low, call, {low});
  drop_call(call, {1});
  return fold32(n);
}

IlNode *shift(IlNode *call, uint8_t opcode) {
  if (!usable(call, 3))
    return call;
  IlNode *count = call->operands[0], *low = call->operands[1], *high = call->operands[2];
  if (!is_constant(count))
    return call;
  uint32_t c = static_cast<uint32_t>(count->value1);
  bool leaves = is_leaf(low) && is_leaf(high);
  bool wide = high_half(call) != nullptr;
  if (c > 63) {
    if (backend_options.shift_count_wraps && count->use_count == 1) {
      c &= 63;
      count->value1 = static_cast<int32_t>(c);
    } else if (!backend_options.shift_count_wraps && opcode != 49 && leaves) {
      return folded(call, 0);
    }
  }
  if (c == 0 && leaves)
    return pass_through(call, low, high, {0, 2});
  if (opcode == 49 && c == 32 && !wide && leaves) {
    drop_call(call, {0, 1});
    return high;
  }
  if (opcode == 50 && !wide && c <= 32 && !has_call(high)) {
    IlNode *n = new_node(50, low, call, {constant_count(c), low});
    drop_call(call, {0, 2});
    return fold32(n);
  }
  if (!is_constant(low) || !is_constant(high))
    return call;
  uint64_t v = pair(low, high);
  if (opcode == 50)
    v = c > 63 ? 0 : v << c;
  else if (opcode == 51)
    v = c > 63 ? 0 : v >> c;
  else
    v = static_cast<uint64_t>(static_cast<int64_t>(v) >> (c > 63 ? 63 : c));
  return folded(call, v);
}

bool decimal_type(uint8_t t) {
  return t == 9 || t == 10 || t == 30 || t == 31 || t == 32 || t == 41;
}

} // namespace

IlNode *bi_lladd_simplify(IlNode *call) { return binary(call, 13); }
IlNode *bi_llsub_simplify(IlNode *call) { return binary(call, 17); }
IlNode *bi_llmpy_simplify(IlNode *call) { return binary(call, 16); }
IlNode *bi_lldiv_simplify(IlNode *call) { return binary(call, 14); }
IlNode *bi_llmod_simplify(IlNode *call) { return binary(call, 15); }
IlNode *bi_llneg_simplify(IlNode *call) { return unary(call, 2); }
IlNode *bi_llcom_simplify(IlNode *call) { return unary(call, 97); }
IlNode *bi_llabs_simplify(IlNode *call) { return unary(call, 1); }
IlNode *bi_llsla_simplify(IlNode *call) { return shift(call, 50); }
IlNode *bi_llsra_simplify(IlNode *call) { return shift(call, 49); }
IlNode *bi_llsrl_simplify(IlNode *call) { return shift(call, 51); }

// Increment of low:high by the constant b:c (operands 3 and 4).
IlNode *bi_llinc_simplify(IlNode *call) {
  if (!usable(call, 4))
    return call;
  IlNode **o = call->operands;
  if (!is_constant(o[2]) || !is_constant(o[3]))
    return call;
  if (high_half(call) != nullptr) {
    if (is_constant(o[0]) && is_constant(o[1]))
      return folded(call, pair(o[0], o[1]) + pair(o[2], o[3]));
    if (o[2]->value1 == 0 && o[3]->value1 == 0 && is_leaf(o[0]) && is_leaf(o[1]))
      return pass_through(call, o[0], o[1], {1, 2, 3});
    return call;
  }
  if (has_call(o[1]))
    return call;
  IlNode *n = new_node(5, o[0], call, {o[0]});
  n->value1 = o[2]->value1;
  drop_call(call, {1, 2, 3});
  return fold32(n);
}

// A 32-bit value (or a word pair) widened: constants give constant words;
// with the high word unused only the value remains, as a conversion.
IlNode *bi_llconv_simplify(IlNode *call) {
  if (call->use_count != 1 || call->ref_count != 1 || call->result != nullptr ||
      (call->operand_count != 1 && call->operand_count != 2) || decimal_type(call->data_type))
    return call;
  IlNode *v = call->operands[0];
  IlNode *high = high_half(call);
  bool two = call->operand_count == 2;
  if (high == nullptr) {
    if (two && has_call(call->operands[1]))
      return call;
    IlNode *n = new_node(65, call, call, {v});
    if (two)
      drop_call(call, {1});
    else
      drop_call(call, {});
    return fold32(n);
  }
  if (!is_constant(v) || (two && !is_constant(call->operands[1])))
    return call;
  uint32_t low = static_cast<uint32_t>(v->value1);
  uint32_t top = two ? static_cast<uint32_t>(call->operands[1]->value1)
                     : (v->data_type == 5 && static_cast<int32_t>(low) < 0 ? ~0u : 0u);
  return folded(call, low | (uint64_t{top} << 32));
}
