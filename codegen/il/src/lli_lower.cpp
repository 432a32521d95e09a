// Lowering of 64-bit integer values to pairs of 32-bit words: word-wise
// operations become two 4-byte nodes, operations with carries become calls
// of the "__LL" run-time routines whose high word is a paired opcode-128 node.
#include "il/lli_lower.h"

#include "driver/messages.h"
#include "driver/options.h"
#include "il/il.h"
#include "il/lli.h"
#include "opt/lists.h"
#include "symbols/symbol.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr uint8_t kHighWord = 128;

bool is_integer(const IlNode *n) { return n->data_type == 5 || n->data_type == 6; }

IlNode *copy_of(const IlNode *n, uint16_t operands) {
  IlNode *c = il_new_node(n->opcode, operands);
  il_copy_node(c, n);
  c->operand_count = operands;
  return c;
}

IlSymbol *routine(const char *name) {
  return sym_find_or_add_external(name, static_cast<uint16_t>(std::strlen(name)), 11, 66, 8, 6);
}

// The high-word node of a call; both point at each other.
IlNode *pair_high(IlNode *call, uint8_t data_type, int32_t uses) {
  IlNode *h = il_new_node(kHighWord, 0);
  h->size = 4;
  h->data_type = data_type;
  h->height = 1;
  h->use_count = h->ref_count = uses;
  h->prev = call;
  call->prev = h;
  return h;
}

IlNode *routine_call(const char *name, const IlNode *node, std::initializer_list<IlNode *> ops) {
  IlNode *c = il_new_node(39, static_cast<uint16_t>(ops.size() < 2 ? 2 : ops.size()));
  c->symbol = routine(name);
  c->data_type = node->data_type;
  c->size = 4;
  c->use_count = c->ref_count = node->use_count;
  uint16_t i = 0;
  for (IlNode *o : ops)
    c->operands[i++] = o;
  c->operand_count = i;
  il_compute_height(c);
  return c;
}

IlNode *word_constant(int32_t value) {
  IlNode *k = il_new_node(27, 0);
  k->data_type = 6;
  k->size = 4;
  k->use_count = k->ref_count = 1;
  k->height = 1;
  k->value1 = value;
  return k;
}

// A node replaced by new ones: released when no other parent has it, else
// recorded so that the other parents find the replacement.
LliPair replaced(IlNode *node, LliPair p) {
  if (node->use_count < 2) {
    il_release_node(node, false);
  } else {
    if (p.high != nullptr && p.low->prev == nullptr)
      p.low->prev = p.high;
    lli_record_replacement(node, p.low);
  }
  return p;
}

LliPair kept(IlNode *node) {
  if (node->use_count >= 2)
    node->pass_stamp = opt_pass_number;
  return {node, nullptr};
}

LliPair lower_operands(IlNode *node) {
  for (int i = 0; i < node->operand_count; ++i)
    node->operands[i] = lli_lower(node->operands[i]).low;
  il_compute_height(node);
  return kept(node);
}

LliPair leaf(IlNode *node) {
  if (!lli_is_wide(node))
    return {node, nullptr};
  node->size = 4;
  IlNode *l = copy_of(node, 0);
  IlNode *h = copy_of(l, 0);
  if (node->opcode == 27) {
    h->value1 = l->value2;
    h->value2 = h->data_type == 5 && h->value1 < 0 ? -1 : 0;
    l->data_type = 6;
    l->value2 = 0;
  } else {
    h->value2 += 4;
  }
  return replaced(node, {l, h});
}

LliPair store(IlNode *node) {
  LliPair v = lli_lower(node->operands[0]);
  IlNode *address = node->opcode == 26 ? lli_lower(node->operands[1]).low : nullptr;
  if (v.high == nullptr) {
    node->operands[0] = v.low;
    if (address != nullptr)
      node->operands[1] = address;
    return {node, nullptr};
  }
  node->size = 4;
  IlNode *l = copy_of(node, node->operand_count);
  l->operands[0] = v.low;
  if (address != nullptr) {
    l->operands[1] = address;
    ++address->use_count;
    ++address->ref_count;
  }
  IlNode *h = copy_of(l, l->operand_count);
  h->operands[0] = v.high;
  h->value2 += 4;
  il_compute_height(l);
  il_compute_height(h);
  il_release_node(node, false);
  return {l, h};
}

const char *arithmetic_routine(uint8_t opcode) {
  switch (opcode) {
  case 13:
    return "__LLADD";
  case 14:
    return "__LLDIV";
  case 15:
    return "__LLMOD";
  case 16:
    return "__LLMPY";
  case 17:
    return "__LLSUB";
  case 48:
  case 50:
    return "__LLSLA";
  case 49:
    return "__LLSRA";
  case 51:
    return "__LLSRL";
  default:
    msg_cannot_generate();
  }
}

LliPair two_operand(IlNode *node) {
  LliPair a = lli_lower(node->operands[0]);
  LliPair b = lli_lower(node->operands[1]);
  bool shift = node->opcode >= 48 && node->opcode <= 51;
  if (lli_is_wide(node)) {
    if (node->opcode >= 44 && node->opcode <= 46) {
      node->size = 4;
      IlNode *l = copy_of(node, 2);
      l->operands[0] = a.low;
      l->operands[1] = b.low;
      IlNode *h = copy_of(l, 2);
      h->operands[0] = a.high;
      h->operands[1] = b.high;
      il_compute_height(l);
      il_compute_height(h);
      return replaced(node, {l, h});
    }
    const char *name = arithmetic_routine(node->opcode);
    IlNode *call;
    if (shift) {
      IlNode *count = a.high == nullptr ? a.low : routine_call("__LLCONV", node, {a.low, a.high});
      call = routine_call(name, node, {count, b.low, b.high});
    } else {
      call = routine_call(name, node, {a.low, a.high, b.low, b.high});
    }
    return replaced(node, {call, pair_high(call, node->data_type, node->use_count)});
  }
  if (a.high != nullptr && shift)
    a.low = routine_call("__LLCONV", node, {a.low, a.high});
  node->operands[0] = a.low;
  node->operands[1] = b.low;
  il_compute_height(node);
  return kept(node);
}

LliPair unary_call(IlNode *node) {
  LliPair a = lli_lower(node->operands[0]);
  if (!lli_is_wide(node) && a.high == nullptr) {
    node->operands[0] = a.low;
    il_compute_height(node);
    return kept(node);
  }
  IlNode *call;
  switch (node->opcode) {
  case 1:
    call = routine_call("__LLABS", node, {a.low, a.high});
    break;
  case 2:
    call = routine_call("__LLNEG", node, {a.low, a.high});
    break;
  case 97:
    call = routine_call("__LLCOM", node, {a.low, a.high});
    break;
  default:
    call = routine_call(
        "__LLINC", node,
        {a.low, a.high, word_constant(node->value1), word_constant(node->value1 < 0 ? -1 : 0)});
  }
  return replaced(node, {call, pair_high(call, node->data_type, node->use_count)});
}

bool lowers_operands(uint8_t op) {
  static constexpr uint8_t kOps[] = {10, 24, 29, 31,  34,  35,  40,  53,  74,  91,  92,  93, 94,
                                     95, 96, 98, 103, 105, 118, 122, 125, 128, 129, 130, 131};
  if (op >= 78 && op <= 88)
    return true;
  for (uint8_t o : kOps)
    if (o == op)
      return true;
  return false;
}

} // namespace

bool lli_is_wide(const IlNode *node) {
  if (node->size == 8 && is_integer(node))
    return true;
  if (node->prev != nullptr && is_integer(node) && node->prev->opcode == kHighWord)
    return true;
  if (node->pass_stamp == -1) {
    switch (node->opcode) {
    case 6:
    case 27:
    case 30:
    case 44:
    case 45:
    case 46:
      return dlist_find_key(reinterpret_cast<uintptr_t>(node), lli_replacements) != nullptr;
    default:
      return false;
    }
  }
  return false;
}

LliPair lli_lower(IlNode *node) {
  if (node->pass_stamp == -1) {
    IlNode *r = lli_lookup_replacement(node);
    return {r, r->prev};
  }
  if (node->pass_stamp == opt_pass_number)
    return {node, nullptr};
  switch (node->opcode) {
  case 1:
  case 2:
  case 5:
  case 97:
    return unary_call(node);
  case 12:
  case 26:
    return store(node);
  case 13:
  case 14:
  case 15:
  case 16:
  case 17:
  case 44:
  case 45:
  case 46:
  case 48:
  case 49:
  case 50:
  case 51:
    return two_operand(node);
  case 27:
  case 30:
    return leaf(node);
  default:
    if (lowers_operands(node->opcode))
      return lower_operands(node);
    msg_cannot_generate(); // not lowered yet, or never valid here
  }
}
