// 64-bit integer built-ins on pairs of 32-bit words. Operand 1 is the last
// argument: right low, right high, left low, left high for the binary ones;
// low, high for the unary ones. The call stands for the low word; its
// high-word node (opcode 128, paired through the second link word) receives
// the high word when the high word is used.
#include "builtin_call.h"

#include "driver/messages.h"
#include "il/il.h"
#include "machine/vreg.h"
#include "select/insn.h"
#include "select/translate.h"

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
