// The x87 mathematical built-ins: each leaves its result in a new class-3
// register. Operands stand last argument first.
#include "builtin_call.h"

#include "driver/messages.h"
#include "driver/options.h"
#include "float_eval.h"
#include "il/il.h"
#include "machine/vreg.h"
#include "opt/lists.h"
#include "select/insn.h"
#include "select/translate.h"
#include "symbols/static_data.h"
#include "symbols/symbol.h"

#include <cmath>
#include <cstring>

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

// `op d, s` of the two operands, fetched in order, d the operand numbered
// `dest` (from 0); d is the result.
PseudoReg *two_operands(IlNode *call, int16_t op, int dest) {
  if (call->operand_count != 2)
    msg_cannot_generate();
  PseudoReg *r[2];
  r[0] = argument(call, 0);
  r[1] = argument(call, 1);
  mi_append_vreg_vreg(op, r[dest], r[1 - dest]);
  return r[dest];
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
  mi_append_slots(I_REGASFP, regs)->imm = code;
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

// fsincos of x's register: the sine stays in it, the cosine comes in a new
// register above it; one of the two is stored through p, the other is the
// result.
void *sine_and_cosine(IlNode *call, bool store_cosine) {
  if (call->operand_count != 2)
    msg_cannot_generate();
  PseudoReg *sine = argument(call, 1);
  PseudoReg *cosine = vreg_new(3);
  mi_append_vreg_vreg(I_FSINCOS, sine, cosine);
  OperandDesc p = sel_address_memory(call->operands[0], 0, call->size);
  MachInsn *m = float_reg_mem(I_FST, store_cosine ? cosine : sine, 1, p, call->size);
  bi_give_call_alias(m, ALIAS_WRITTEN);
  sel_consume(call->operands[0]);
  return store_cosine ? sine : cosine;
}

// The status word, zero-extended, in a register bound to eax.
PseudoReg *status_word() {
  PseudoReg *r = vreg_bind(nullptr, HW_EAX);
  mi_append_vreg_vreg(I_XOR, r, r);
  mi_set_extra_vreg(mi_append(114), r, 1); // fnstsw ax
  return r;
}

PseudoReg *register_of(IlNode *n, bool *constant, int32_t *value) {
  *constant = n->opcode == 27 && n->result == nullptr;
  *value = n->value1;
  if (*constant) {
    sel_consume(n);
    return nullptr;
  }
  return sel_fetch_operand(n);
}

} // namespace

void *expand_f2xm1(IlNode *call) { return one_operand(call, I_F2XM1); }

// fyl2x d, s makes d = d * log2 s: the result y * log2 x is in y's
// register, y being operand 1.
void *expand_fyl2x(IlNode *call) { return two_operands(call, I_FYL2X, 0); }
void *expand_fyl2xp1(IlNode *call) { return two_operands(call, I_FYL2XP1, 0); }
void *expand_fsincos(IlNode *call) { return sine_and_cosine(call, true); }
void *expand_fcossin(IlNode *call) { return sine_and_cosine(call, false); }

void *expand_status87(IlNode *) { return status_word(); }

void *expand_clear87(IlNode *) {
  PseudoReg *r = status_word();
  mi_append(96); // fnclex
  return r;
}

// "__control87"(new, mask): the control word becomes (old & ~mask) |
// (new & mask); the old one is the value.
void *expand_control87(IlNode *call) {
  if (call->operand_count != 2)
    msg_cannot_generate();
  OperandDesc t = float_scratch(0, 2);
  PseudoReg *o = vreg_new(0);
  float_mem_only(I_FSTCW, t, 2);
  mi_append_reg_mem(I_MOVZX, o, 0, t.kind, t.sym, t.disp, t.base)->size = 2;
  bool new_const, mask_const;
  int32_t new_value, mask_value;
  // Operand 1 is the mask, operand 2 the new bits; the taller tree first.
  bool mask_first = call->operands[0]->height >= call->operands[1]->height;
  PseudoReg *mask = nullptr, *bits = nullptr;
  if (mask_first) {
    mask = register_of(call->operands[0], &mask_const, &mask_value);
    bits = register_of(call->operands[1], &new_const, &new_value);
  } else {
    bits = register_of(call->operands[1], &new_const, &new_value);
    mask = register_of(call->operands[0], &mask_const, &mask_value);
  }
  PseudoReg *c = vreg_new(0);
  if (mask_const) {
    // The kept bits of the old word, then the new ones.
    mi_append_vreg_vreg(I_MOV, c, o);
    mi_append_vreg_const(I_AND, ~mask_value & 0xFFFF, nullptr, c);
    if (new_const) {
      mi_append_vreg_const(I_OR, mask_value & new_value, nullptr, c);
    } else {
      mi_append_vreg_const(I_AND, mask_value, nullptr, bits);
      mi_append_vreg_vreg(I_OR, c, bits);
    }
  } else {
    if (new_const)
      mi_append_vreg_const(I_MOV, new_value, nullptr, c);
    else
      mi_append_vreg_vreg(I_MOV, c, bits);
    mi_append_vreg_vreg(I_AND, c, mask);
    mi_append_vreg(I_NOT, mask);
    mi_append_vreg_vreg(I_AND, mask, o);
    mi_append_vreg_vreg(I_OR, c, mask);
  }
  mi_append_reg_mem(I_MOV, c, 1, t.kind, t.sym, t.disp, t.base)->size = 2;
  float_mem_only(I_FLDCW, t, 2);
  return o;
}

namespace {

// Widening floating conversions keep the value.
const IlNode *strip_widening(const IlNode *n) {
  while (n->opcode == 65 && n->operand_count == 1 && n->data_type == 11 &&
         n->operands[0]->data_type == 11 && n->operands[0]->size <= n->size)
    n = n->operands[0];
  return n;
}

// The value of a read of a floating constant of the pool.
bool pool_constant(const IlNode *n, long double *value) {
  const IlNode *s = strip_widening(n);
  uint8_t bytes[16];
  if (s->opcode != 30 || s->operand_count != 0 || s->data_type != 11 || s->symbol == nullptr ||
      s->value2 != 0 || !static_float_value(s->symbol, bytes))
    return false;
  if (s->size == 4) {
    float f;
    std::memcpy(&f, bytes, 4);
    *value = f;
  } else if (s->size == 8) {
    double d;
    std::memcpy(&d, bytes, 8);
    *value = d;
  } else if (s->size == 16 || s->size == 10) {
    long double x = 0;
    std::memcpy(&x, bytes, 10);
    *value = x;
  } else {
    return false;
  }
  return true;
}

// Two constants fold to the smaller (minimum) or greater one, the first
// argument on equal values; a constant first argument moves to operand 1.
// A NaN is left to the expansion, whose answer depends on the compare form.
IlNode *float_min_max_simplify(IlNode *call, bool minimum) {
  if (call->operand_count != 2 || call->result != nullptr)
    return call;
  IlNode *last = call->operands[0];
  IlNode *first = call->operands[1];
  long double a, b;
  if (!pool_constant(first, &a))
    return call;
  if (!pool_constant(last, &b)) {
    call->operands[0] = first;
    call->operands[1] = last;
    return call;
  }
  if (std::isnan(a) || std::isnan(b))
    return call;
  IlNode *kept = (minimum ? b < a : b > a) ? last : first;
  ++kept->use_count;
  ++kept->ref_count;
  il_release_node(call, true);
  return kept;
}

} // namespace

IlNode *bi_fmin_simplify(IlNode *call) { return float_min_max_simplify(call, true); }
IlNode *bi_fmax_simplify(IlNode *call) { return float_min_max_simplify(call, false); }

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
void *expand_fpatan2(IlNode *call) { return two_operands(call, I_FPATAN, 1); }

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
