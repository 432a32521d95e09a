// The x87 mathematical built-ins: each leaves its result in a new class-3
// register. Operands stand last argument first.
#include "builtin_call.h"

#include "driver/messages.h"
#include "driver/options.h"
#include "float_eval.h"
#include "il/il.h"
#include "machine/vreg.h"
#include "select/insn.h"
#include "symbols/symbol.h"

namespace {

PseudoReg *argument(IlNode *call, int i) {
  if (i >= call->operand_count || call->operands[i]->data_type != 11)
    msg_cannot_generate();
  return float_own_register(call->operands[i]);
}

PseudoReg *one_operand(IlNode *call, int16_t op) {
  PseudoReg *r = argument(call, 0);
  mi_append_vreg(op, r);
  return r;
}

// sqrt(1 - x * x) in a new register; x is kept.
PseudoReg *cosine_of_arcsine(PseudoReg *x) {
  PseudoReg *x2 = float_copy(x);
  mi_append_vreg_vreg(I_FMUL, x2, x2);
  PseudoReg *s = float_constant(I_FLD1);
  mi_append_vreg_vreg(I_FSUB, s, x2);
  mi_append_vreg(I_FSQRT, s);
  return s;
}

// ln or log10 of x: fyl2x of the constant ln 2 or lg 2 and x.
PseudoReg *logarithm(IlNode *call, int16_t constant) {
  PseudoReg *x = argument(call, 0);
  PseudoReg *k = float_constant(constant);
  mi_append_vreg_vreg(I_FYL2X, k, x);
  return k;
}

// A regasfp naming `regs` in extra slots 1, 2, ... with the code `code`.
void stack_layout(int32_t code, std::initializer_list<PseudoReg *> regs) {
  MachInsn *m = mi_append(I_REGASFP);
  m->imm = code;
  int n = 1;
  for (PseudoReg *r : regs)
    mi_set_extra_vreg(m, r, n++);
}

void new_label(IlSymbol *l) { mi_append(I_LAB)->ref1 = l; }

void jump(int16_t op, IlSymbol *l) { mi_append_mem(op, K_LABEL, l, 0, nullptr); }

// The floating minimum or maximum: R is the argument fetched first, S the
// other; S is compared with R and the branch chooses which of the two ends in
// R's place on the stack (the regasfp codes tell the stack pass).
void *float_min_max(IlNode *call, bool minimum) {
  if (call->operand_count != 2)
    msg_cannot_generate();
  // Operand 1 is the last argument, operand 2 the first.
  bool last_first = call->operands[1]->height < call->operands[0]->height;
  PseudoReg *r = argument(call, last_first ? 0 : 1);
  PseudoReg *s = argument(call, last_first ? 1 : 0);
  bool fucomi = backend_options.fp_model == 5 || backend_options.fp_model == 6;
  if (fucomi) {
    mi_append_vreg_vreg(I_FUCOMI, s, r)->imm = 19;
  } else {
    mi_append_vreg_vreg(120, s, r)->imm = 19; // fucom
    PseudoReg *a = vreg_bind(nullptr, HW_EAX);
    mi_set_extra_vreg(mi_append(114), a, 1); // fnstsw ax
    mi_append_vreg_const(I_TEST, 0x500, nullptr, a)->size = 4;
  }
  stack_layout(0, {s, r});
  IlSymbol *take_r = sym_new_block_label();
  if (fucomi && !minimum) {
    IlSymbol *unordered = sym_new_block_label();
    jump(I_JPE, unordered);
    jump(I_JB, take_r);
    new_label(unordered);
  } else if (fucomi) {
    jump(I_JPE, take_r);
    jump(I_JAE, take_r);
  } else {
    jump(minimum ? I_JE : I_JNE, take_r);
  }
  // S ends in R's place.
  stack_layout(5, {s});
  IlSymbol *joined = sym_new_block_label();
  jump(I_JMP, joined);
  new_label(take_r);
  stack_layout(3, {s, r});
  stack_layout(4, {r});
  new_label(joined);
  stack_layout(0, {r});
  return r;
}

} // namespace

void *expand_fmin(IlNode *call) { return float_min_max(call, true); }
void *expand_fmax(IlNode *call) { return float_min_max(call, false); }

void *expand_fsqrt(IlNode *call) { return one_operand(call, I_FSQRT); }
void *expand_fsin(IlNode *call) { return one_operand(call, I_FSIN); }
void *expand_fcos(IlNode *call) { return one_operand(call, I_FCOS); }
void *expand_fptan(IlNode *call) { return one_operand(call, I_FPTAN); }

void *expand_fpatan(IlNode *call) {
  PseudoReg *x = argument(call, 0);
  PseudoReg *one = float_constant(I_FLD1);
  mi_append_vreg_vreg(I_FPATAN, x, one);
  return x;
}

// atan2(y, x): operand 1 is x, operand 2 is y.
void *expand_fpatan2(IlNode *call) {
  PseudoReg *x = argument(call, 0);
  PseudoReg *y = argument(call, 1);
  mi_append_vreg_vreg(I_FPATAN, y, x);
  return y;
}

void *expand_flog(IlNode *call) { return logarithm(call, I_FLDLN2); }
void *expand_flog10(IlNode *call) { return logarithm(call, I_FLDLG2); }

// e^x = 2^(x log2 e): the fraction through f2xm1, the integer part by fscale.
void *expand_fexp(IlNode *call) {
  PseudoReg *t = argument(call, 0);
  PseudoReg *l = float_constant(I_FLDL2E);
  mi_append_vreg_vreg(I_FMUL, t, l);
  PseudoReg *n = float_copy(t);
  mi_append_vreg(I_FRNDINT, n);
  mi_append_vreg_vreg(I_FSUB, t, n);
  mi_append_vreg(I_F2XM1, t);
  PseudoReg *one = float_constant(I_FLD1);
  mi_append_vreg_vreg(I_FADD, t, one);
  mi_append_vreg_vreg(I_FSCALE, t, n);
  return t;
}

// asin x = atan2(x, sqrt(1 - x^2)).
void *expand_fasin(IlNode *call) {
  PseudoReg *x = argument(call, 0);
  PseudoReg *c = cosine_of_arcsine(x);
  mi_append_vreg_vreg(I_FPATAN, x, c);
  return x;
}

// acos x = atan2(sqrt(1 - x^2), x).
void *expand_facos(IlNode *call) {
  PseudoReg *x = argument(call, 0);
  PseudoReg *s = cosine_of_arcsine(x);
  mi_append_vreg_vreg(I_FPATAN, s, x);
  return s;
}
