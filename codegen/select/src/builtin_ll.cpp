// 64-bit integer built-ins on pairs of 32-bit words. Operand 1 is the last
// argument: right low, right high, left low, left high for the binary ones;
// low, high for the unary ones. The call stands for the low word; its
// high-word node (opcode 128, paired through the second link word) receives
// the high word when the high word is used.
#include "builtin_call.h"
#include "builtin_ll_calls.h"

#include "driver/messages.h"
#include "driver/options.h"
#include "il/il.h"
#include "machine/vreg.h"
#include "select/decimal.h"
#include "select/insn.h"
#include "select/processor.h"
#include "select/translate.h"
#include "symbols/symbol.h"

#include <cstring>
#include <utility>

namespace {

// The high-word node paired with the call, or null when only the low word
// is used.
IlNode *high_half(IlNode *call) {
  IlNode *h = call->prev;
  return h != nullptr && h->opcode == 128 && h->prev == call ? h : nullptr;
}

void want_operands(IlNode *call, int count) {
  if (call->operand_count != count)
    msg_cannot_generate();
}

// low op right low, then (with the high word used) high op2 right high; the
// second instruction follows the first directly, so the carry flows.
void *carried(IlNode *call, int16_t op, int16_t op2) {
  want_operands(call, 4);
  IlNode *right_low = call->operands[0], *right_high = call->operands[1];
  IlNode *left_low = call->operands[2], *left_high = call->operands[3];
  IlNode *high = high_half(call);
  PseudoReg *h = nullptr;
  OperandDesc rh{};
  if (high != nullptr) {
    // Everything the high words need is evaluated before the low words.
    h = sel_fetch_operand(left_high);
    rh = bi_operand_of(right_high);
  }
  PseudoReg *l = sel_fetch_operand(left_low);
  bi_with_operand(op, l, bi_operand_of(right_low));
  if (high != nullptr) {
    bi_with_operand(op2, h, rh);
    high->result = h;
  }
  for (IlNode *o : {right_low, right_high, left_low, left_high})
    sel_consume(o);
  call->result = l;
  return l;
}

} // namespace

void *expand_lladd(IlNode *call) { return carried(call, I_ADD, I_ADC); }
void *expand_llsub(IlNode *call) { return carried(call, I_SUB, I_SBB); }

// neg high; neg low; sbb high, 0: the borrow of the low word.
void *expand_llneg(IlNode *call) {
  want_operands(call, 2);
  IlNode *high = high_half(call);
  PseudoReg *l = sel_fetch_operand(call->operands[0]);
  if (high != nullptr) {
    PseudoReg *h = sel_fetch_operand(call->operands[1]);
    mi_append_vreg(I_NEG, h);
    mi_append_vreg(I_NEG, l);
    mi_append_vreg_const(I_SBB, 0, nullptr, h);
    high->result = h;
  } else {
    mi_append_vreg(I_NEG, l);
  }
  sel_consume(call->operands[0]);
  sel_consume(call->operands[1]);
  call->result = l;
  return l;
}

void *expand_llcom(IlNode *call) {
  want_operands(call, 2);
  IlNode *high = high_half(call);
  PseudoReg *l = sel_fetch_operand(call->operands[0]);
  mi_append_vreg(I_NOT, l);
  if (high != nullptr) {
    PseudoReg *h = sel_fetch_operand(call->operands[1]);
    mi_append_vreg(I_NOT, h);
    high->result = h;
  }
  sel_consume(call->operands[0]);
  sel_consume(call->operands[1]);
  call->result = l;
  return l;
}

// A 32-bit value widened: the sign (cdq, or mov and sar) or zero as the high
// word; the two-word form passes both words through.
void *expand_llconv(IlNode *call) {
  if (call->operand_count != 1 && call->operand_count != 2)
    msg_cannot_generate();
  // A decimal value goes to the decimal code in every language: fetched as a
  // register it would be its first bytes.
  if (dec_is_decimal_type(call->operands[0]->data_type))
    return dec_convert_to_integer(call);
  IlNode *high = high_half(call);
  IlNode *v = call->operands[0];
  PseudoReg *l, *h = nullptr;
  if (call->operand_count == 2) {
    l = sel_fetch_operand(v);
    if (high != nullptr)
      h = sel_fetch_operand(call->operands[1]);
    sel_consume(call->operands[1]);
  } else if (high == nullptr) {
    l = sel_fetch_operand(v);
  } else if (v->data_type == 5 &&
             (backend_options.unit_opt_08000000 || processor_extends_with_cdq())) {
    l = vreg_bind(nullptr, HW_EAX);
    mi_append_vreg_vreg(I_MOV, l, sel_register(v));
    h = vreg_bind(nullptr, HW_EDX);
    MachInsn *m = mi_append(I_CDQ);
    mi_set_extra_vreg(m, l, 1);
    mi_set_extra_vreg(m, h, 2);
  } else if (v->data_type == 5) {
    l = sel_fetch_operand(v);
    h = vreg_new(0);
    mi_append_vreg_vreg(I_MOV, h, l);
    mi_append_vreg_const(I_SAR, 31, nullptr, h);
  } else {
    l = sel_fetch_operand(v);
    h = vreg_new(0);
    mi_append_vreg_vreg(I_XOR, h, h);
  }
  sel_consume(v);
  if (high != nullptr)
    high->result = h;
  call->result = l;
  return l;
}

// Increment by the constant c:b (operands 4 and 3): add/adc, or sub/sbb of
// the negated constant for a negative one.
void *expand_llinc(IlNode *call) {
  want_operands(call, 4);
  IlNode *high = high_half(call);
  int32_t b = call->operands[2]->value1, c = call->operands[3]->value1;
  if (call->operands[2]->opcode != 27 || call->operands[3]->opcode != 27)
    msg_cannot_generate();
  PseudoReg *l = sel_fetch_operand(call->operands[0]);
  PseudoReg *h = high != nullptr ? sel_fetch_operand(call->operands[1]) : nullptr;
  if (c < 0) {
    mi_append_vreg_const(I_SUB, static_cast<int32_t>(0u - static_cast<uint32_t>(b)), nullptr, l);
    if (h != nullptr)
      mi_append_vreg_const(I_SBB,
                           static_cast<int32_t>(0u - static_cast<uint32_t>(c) - (b != 0 ? 1u : 0u)),
                           nullptr, h);
  } else {
    mi_append_vreg_const(I_ADD, b, nullptr, l);
    if (h != nullptr)
      mi_append_vreg_const(I_ADC, c, nullptr, h);
  }
  for (int i = 0; i < 4; ++i)
    sel_consume(call->operands[i]);
  if (high != nullptr)
    high->result = h;
  call->result = l;
  return l;
}

namespace {

bool zero_constant(const IlNode *n) { return n->opcode == 27 && n->value1 == 0 && n->value2 == 0; }

// mul src with eax in `e` and edx in `h`.
void mul_into(PseudoReg *e, PseudoReg *h, PseudoReg *src) {
  MachInsn *m = mi_append_vreg(I_MUL, src);
  mi_set_extra_vreg(m, e, 1);
  mi_set_extra_vreg(m, h, 2);
  m->size = 4;
}

PseudoReg *copy_of(PseudoReg *r) {
  PseudoReg *c = vreg_new(0);
  mi_append_vreg_vreg(I_MOV, c, r);
  return c;
}

} // namespace

namespace {

// `op d` of 4 bytes (mul, imul) on a described operand; a constant goes to
// a register first.
MachInsn *one_operand(int16_t op, const OperandDesc &d) {
  if (d.kind == K_REG)
    return mi_append_vreg(op, d.base);
  if (d.kind == K_IMM || d.kind == K_SYMADDR) {
    PseudoReg *r = vreg_new(0);
    mi_append_vreg_const(I_MOV, d.disp, d.sym, r);
    return mi_append_vreg(op, r);
  }
  return mi_append_mem(op, d.kind, d.sym, d.disp, d.base, d.index, d.scale);
}

// A load that the multiply can read from memory.
bool memory_operand(const IlNode *n) {
  return n->result == nullptr && (n->opcode == 30 || n->opcode == 6) && n->use_count <= 1 &&
         n->size == 4;
}

// The 64-bit product of two 32-bit values in edx:eax: when only one of them
// can be read from memory, the other in eax; else the lower tree in eax.
void *product(IlNode *call, IlNode *a, IlNode *b, int16_t op) {
  bool in_memory = memory_operand(a) != memory_operand(b);
  if (in_memory ? memory_operand(a) : b->height < a->height)
    std::swap(a, b);
  PseudoReg *x = sel_register(a);
  PseudoReg *e = vreg_bind(nullptr, HW_EAX);
  mi_append_vreg_vreg(I_MOV, e, x);
  PseudoReg *h = vreg_bind(nullptr, HW_EDX);
  MachInsn *m = one_operand(op, bi_operand_of(b));
  mi_set_extra_vreg(m, e, 1);
  mi_set_extra_vreg(m, h, 2);
  m->size = 4;
  e->has_known_value = false;
  if (IlNode *high = high_half(call))
    high->result = h;
  call->result = e;
  return e;
}

// The 32-bit value that a call of "__LLCONV" whose high word is `high`
// widens, or null.
IlNode *widened_source(IlNode *conv, IlNode *high) {
  IlSymbol *s = conv->symbol;
  if (conv->opcode != 39 || conv->operand_count != 1 || s == nullptr || s->name_length != 8 ||
      std::memcmp(s->name, "__LLCONV", 8) != 0 || high->opcode != 128 || high->prev != conv ||
      conv->operands[0]->size != 4)
    return nullptr;
  return conv->operands[0];
}

} // namespace

// The low 64 bits of a product: one multiply of two widened 32-bit values
// or of two values whose high words are 0, a run-time routine below level 2
// and for small code, else three 32-bit multiplies whose cross products add
// into the high word of the low product.
void *expand_llmpy(IlNode *call) {
  want_operands(call, 4);
  IlNode *right_low = call->operands[0], *right_high = call->operands[1];
  IlNode *left_low = call->operands[2], *left_high = call->operands[3];
  if (backend_options.opt_level >= 2) {
    IlNode *a = widened_source(right_low, right_high);
    IlNode *b = widened_source(left_low, left_high);
    if (a != nullptr && b != nullptr && (a->data_type == 5) == (b->data_type == 5)) {
      // A widening already translated (shared with an earlier use) gives its
      // low word, which is the source's value.
      IlNode *x = right_low->result != nullptr ? right_low : a;
      IlNode *y = left_low->result != nullptr ? left_low : b;
      void *r = product(call, x, y, a->data_type == 5 ? I_IMUL2 : I_MUL);
      if (x == a)
        sel_consume(a);
      if (y == b)
        sel_consume(b);
      for (IlNode *o : {right_low, right_high, left_low, left_high})
        sel_consume(o);
      // One still used elsewhere is translated here, from the value the
      // product read.
      for (IlNode *conv : {right_low, left_low})
        if (conv->use_count > 0 && conv->result == nullptr)
          sel_register(conv);
      return r;
    }
  }
  if (zero_constant(right_high) && zero_constant(left_high)) {
    void *r = product(call, right_low, left_low, I_MUL);
    for (IlNode *o : {right_low, right_high, left_low, left_high})
      sel_consume(o);
    return r;
  }
  if (backend_options.opt_level < 2 || backend_options.unit_opt_08000000)
    return ll_multiply_call(call);
  PseudoReg *t = vreg_new(0);
  PseudoReg *e = vreg_bind(nullptr, HW_EAX);
  PseudoReg *h = vreg_bind(nullptr, HW_EDX);
  PseudoReg *x = copy_of(sel_fetch_operand(right_low));
  if (zero_constant(left_high)) {
    mi_append_vreg_vreg(I_XOR, t, t);
  } else {
    mi_append_vreg_vreg(I_MOV, e, x);
    mul_into(e, h, sel_fetch_operand(left_high));
    mi_append_vreg_vreg(I_MOV, t, e);
  }
  PseudoReg *y = copy_of(sel_fetch_operand(left_low));
  if (!zero_constant(right_high)) {
    mi_append_vreg_vreg(I_MOV, e, y);
    mul_into(e, h, sel_fetch_operand(right_high));
    mi_append_vreg_vreg(I_ADD, t, e);
  }
  mi_append_vreg_vreg(I_MOV, e, x);
  mul_into(e, h, y);
  mi_append_vreg_vreg(I_ADD, h, t);
  for (IlNode *o : {right_low, right_high, left_low, left_high})
    sel_consume(o);
  if (IlNode *high = high_half(call))
    high->result = h;
  call->result = e;
  return e;
}

// |x| through the sign mask t of the high word: (x ^ t) - t over both words.
void *expand_llabs(IlNode *call) {
  want_operands(call, 2);
  IlNode *high = high_half(call);
  PseudoReg *l = sel_fetch_operand(call->operands[0]);
  PseudoReg *h, *t;
  if (backend_options.unit_opt_08000000 || processor_extends_with_cdq()) {
    h = vreg_bind(nullptr, HW_EAX);
    mi_append_vreg_vreg(I_MOV, h, sel_register(call->operands[1]));
    t = vreg_bind(nullptr, HW_EDX);
    MachInsn *m = mi_append(I_CDQ);
    mi_set_extra_vreg(m, h, 1);
    mi_set_extra_vreg(m, t, 2);
  } else {
    h = sel_fetch_operand(call->operands[1]);
    t = vreg_new(0);
    mi_append_vreg_vreg(I_MOV, t, h);
    mi_append_vreg_const(I_SAR, 31, nullptr, t);
  }
  mi_append_vreg_vreg(I_XOR, l, t);
  if (high != nullptr)
    mi_append_vreg_vreg(I_XOR, h, t);
  mi_append_vreg_vreg(I_SUB, l, t);
  if (high != nullptr) {
    mi_append_vreg_vreg(I_SBB, h, t);
    high->result = h;
  }
  sel_consume(call->operands[0]);
  sel_consume(call->operands[1]);
  call->result = l;
  return l;
}
