// The x87 mathematical built-ins: each leaves its result in a new class-3
// register. Operands stand last argument first.
#include "builtin_call.h"

#include "driver/messages.h"
#include "float_eval.h"
#include "il/il.h"
#include "machine/vreg.h"
#include "select/insn.h"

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

} // namespace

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
