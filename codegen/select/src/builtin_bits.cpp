// Bit-count, rotate, byte-reverse, division, remainder, minimum and maximum
// built-ins. Operands stand last argument first: operand 1 (index 0) is the
// last argument.
#include "builtin_call.h"

#include "driver/messages.h"
#include "driver/options.h"
#include "il/il.h"
#include "machine/vreg.h"
#include "select/insn.h"
#include "select/translate.h"
#include "symbols/symbol.h"

#include <bit>
#include <cstdint>
#include <string>

namespace {

constexpr int16_t kBswap = 6;
constexpr int16_t kRol = 209;
constexpr int16_t kRor = 212;

bool is_constant(const IlNode *n) { return n->result == nullptr && n->opcode == 27; }

// A new register holding `value`: the expansion of a call whose operands are
// all constants.
PseudoReg *constant(IlNode *call, int32_t value) {
  for (int i = 0; i < call->operand_count; ++i)
    sel_consume(call->operands[i]);
  PseudoReg *r = vreg_new(0);
  mi_append_vreg_const(I_MOV, value, nullptr, r);
  return r;
}

void label(IlSymbol *l) { mi_append(I_LAB)->ref1 = l; }

// The call of a run-time routine in place of the built-in.
void *redirect(IlNode *call, const char *name, uint8_t linkage) {
  std::string n = name;
  if (backend_options.target == 2)
    n.insert(n.begin(), '?');
  call->symbol = sym_find_or_add_external(n.data(), static_cast<uint16_t>(n.size()), 11, linkage,
                                          call->size, 6);
  return il_translate_table[39](call);
}

bool bsr_in_line() {
  uint8_t p = backend_options.processor_model;
  return p == 1 || p == 5 || p == 6;
}

} // namespace

MachInsn *bi_with_operand(int16_t op, PseudoReg *r, const OperandDesc &d) {
  MachInsn *m;
  if (d.kind == K_REG)
    m = mi_append_vreg_vreg(op, r, d.base);
  else if (d.kind == K_IMM || d.kind == K_SYMADDR)
    m = mi_append_vreg_const(op, d.disp, d.sym, r);
  else
    m = mi_append_reg_mem(op, r, 0, d.kind, d.sym, d.disp, d.base, d.index, d.scale);
  m->size = 4;
  return m;
}

// An operand as a register, memory operand or immediate of 4 bytes.
OperandDesc bi_operand_of(IlNode *n) {
  OperandDesc d = sel_operand(n);
  if (d.kind != K_REG && d.kind != K_IMM && d.kind != K_SYMADDR && n->size != 4) {
    PseudoReg *r = sel_register(n);
    d = OperandDesc{};
    d.kind = K_REG;
    d.base = r;
  }
  d.size = 4;
  return d;
}

// 31 minus the index of the highest set bit, 32 for 0.
void *expand_cntlz4(IlNode *call) {
  IlNode *x = call->operands[0];
  if (is_constant(x))
    return constant(call, std::countl_zero(static_cast<uint32_t>(x->value1)));
  if (backend_options.target == 3)
    return redirect(call, "_p5cntlz4", 31);
  if (!bsr_in_line())
    return redirect(call, "_p5cntlz4", 1);
  OperandDesc d = bi_operand_of(x);
  PseudoReg *r = vreg_new(0);
  mi_append_vreg_const(I_MOV, 0, nullptr, r);
  bi_with_operand(I_BSR, r, d);
  IlSymbol *zero = sym_new_block_label();
  IlSymbol *done = sym_new_block_label();
  mi_append_mem(I_JE, K_LABEL, zero, 0, nullptr);
  mi_append_vreg(I_NEG, r);
  mi_append_vreg_const(I_ADD, 31, nullptr, r);
  mi_append_mem(I_JMP, K_LABEL, done, 0, nullptr);
  label(zero);
  mi_append_vreg_const(I_MOV, 32, nullptr, r);
  label(done);
  sel_consume(x);
  return r;
}

// The index of the lowest set bit, 32 for 0.
void *expand_cnttz4(IlNode *call) {
  IlNode *x = call->operands[0];
  if (is_constant(x))
    return constant(call, std::countr_zero(static_cast<uint32_t>(x->value1)));
  if (!bsr_in_line())
    return redirect(call, "_p5cnttz4", 1);
  OperandDesc d = bi_operand_of(x);
  PseudoReg *r = vreg_new(0);
  mi_append_vreg_const(I_MOV, 0, nullptr, r);
  bi_with_operand(I_BSF, r, d);
  IlSymbol *done = sym_new_block_label();
  mi_append_mem(I_JNE, K_LABEL, done, 0, nullptr);
  mi_append_vreg_const(I_MOV, 32, nullptr, r);
  label(done);
  sel_consume(x);
  return r;
}

namespace {

uint32_t rotated(uint32_t v, int32_t count, int bits, bool left) {
  uint32_t mask = bits == 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
  v &= mask;
  int c = static_cast<int>(static_cast<uint32_t>(count) % static_cast<uint32_t>(bits));
  if (!left)
    c = (bits - c) % bits;
  if (c == 0)
    return v;
  return ((v << c) | (v >> (bits - c))) & mask;
}

// rol or ror of the value (operand 2) by the count (operand 1) within the
// call's width.
void *rotate(IlNode *call, bool left) {
  if (call->operand_count != 2)
    msg_cannot_generate();
  IlNode *count = call->operands[0];
  IlNode *value = call->operands[1];
  int bits = 8 * call->size;
  if (bits != 8 && bits != 16 && bits != 32)
    msg_cannot_generate();
  if (is_constant(count) && is_constant(value))
    return constant(call, static_cast<int32_t>(rotated(static_cast<uint32_t>(value->value1),
                                                       count->value1, bits, left)));
  int16_t op = left ? kRol : kRor;
  if (is_constant(count)) {
    PseudoReg *v = sel_fetch_operand(value);
    if (bits == 8)
      v->flags |= VREG_BYTE_ONLY;
    int32_t c = count->value1 & 31;
    MachInsn *m = c == 1 ? mi_append_vreg(static_cast<int16_t>(op + 1), v)
                         : mi_append_vreg_const(op, c, nullptr, v);
    m->size = static_cast<uint8_t>(call->size);
    sel_consume(count);
    sel_consume(value);
    return v;
  }
  PseudoReg *n = sel_register(count);
  PseudoReg *v = sel_fetch_operand(value);
  if (bits == 8)
    v->flags |= VREG_BYTE_ONLY;
  PseudoReg *ecx = vreg_bind(nullptr, HW_ECX);
  mi_append_vreg_vreg(I_MOV, ecx, n);
  MachInsn *m = mi_append_vreg(static_cast<int16_t>(op + 2), v);
  m->size = static_cast<uint8_t>(call->size);
  m->flags_d |= MD_CL_THIRD;
  mi_set_extra_vreg(m, ecx, 1);
  sel_consume(count);
  sel_consume(value);
  return v;
}

} // namespace

void *expand_rotl(IlNode *call) { return rotate(call, true); }
void *expand_rotr(IlNode *call) { return rotate(call, false); }

// The two low bytes exchanged (a rotation of the 16-bit value by 8).
void *expand_reverse2(IlNode *call) {
  IlNode *x = call->operands[0];
  if (is_constant(x)) {
    auto v = static_cast<uint16_t>(x->value1);
    auto r = static_cast<uint16_t>(v << 8 | v >> 8);
    return constant(call, call->data_type == 6 ? r : static_cast<int16_t>(r));
  }
  PseudoReg *v = sel_fetch_operand(x);
  mi_append_vreg_const(kRol, 8, nullptr, v)->size = 2;
  if (call->data_type != 6)
    mi_append_vreg_vreg(I_MOVSX, v, v)->size = 2;
  else
    mi_append_vreg_vreg(I_MOVZX, v, v)->size = 2;
  sel_consume(x);
  return v;
}

void *expand_reverse4(IlNode *call) {
  IlNode *x = call->operands[0];
  if (is_constant(x))
    return constant(call,
                    static_cast<int32_t>(__builtin_bswap32(static_cast<uint32_t>(x->value1))));
  PseudoReg *v = sel_fetch_operand(x);
  // bswap reads and writes its register: a copy, so that nothing takes the
  // register for a known value.
  PseudoReg *r = vreg_new(0);
  mi_append_vreg_vreg(I_MOV, r, v);
  mi_append_vreg(kBswap, r);
  sel_consume(x);
  return r;
}

namespace {

struct Quotient {
  PseudoReg *q, *d, *m;
};

// idiv of the dividend (operand 2) by a copy m of the divisor (operand 1).
Quotient signed_division(IlNode *call) {
  if (call->operand_count != 2)
    msg_cannot_generate();
  IlNode *divisor = call->operands[0];
  IlNode *dividend = call->operands[1];
  PseudoReg *m = vreg_new(0);
  bi_with_operand(I_MOV, m, bi_operand_of(divisor));
  OperandDesc a = bi_operand_of(dividend);
  PseudoReg *q = vreg_bind(nullptr, HW_EAX);
  bi_with_operand(I_MOV, q, a);
  PseudoReg *d = vreg_bind(nullptr, HW_EDX);
  MachInsn *cdq = mi_append(I_CDQ);
  mi_set_extra_vreg(cdq, q, 1);
  mi_set_extra_vreg(cdq, d, 2);
  MachInsn *div = mi_append_vreg(I_IDIV, m);
  div->size = 4;
  mi_set_extra_vreg(div, q, 1);
  mi_set_extra_vreg(div, d, 2);
  sel_consume(divisor);
  sel_consume(dividend);
  return {q, d, m};
}

// All ones when the remainder d is negative, else 0.
PseudoReg *negative_mask(PseudoReg *d) {
  PseudoReg *t = vreg_new(0);
  mi_append_vreg_vreg(I_MOV, t, d);
  mi_append_vreg_const(I_SAR, 31, nullptr, t);
  return t;
}

} // namespace

// The quotient whose remainder is never negative: one less for a positive
// divisor, one more for a negative one, when the remainder was negative.
void *expand_div4(IlNode *call) {
  Quotient r = signed_division(call);
  PseudoReg *t = negative_mask(r.d);
  mi_append_vreg_const(I_SAR, 31, nullptr, r.m);
  mi_append_vreg_const(I_OR, 1, nullptr, r.m); // the divisor's sign: 1 or -1
  mi_append_vreg_vreg(I_AND, t, r.m);
  mi_append_vreg_vreg(I_SUB, r.q, t);
  return r.q;
}

// The remainder made non-negative by adding |divisor|.
void *expand_mod4(IlNode *call) {
  Quotient r = signed_division(call);
  PseudoReg *s = negative_mask(r.m);
  mi_append_vreg_vreg(I_XOR, r.m, s);
  mi_append_vreg_vreg(I_SUB, r.m, s);
  PseudoReg *t = negative_mask(r.d);
  mi_append_vreg_vreg(I_AND, t, r.m);
  mi_append_vreg_vreg(I_ADD, r.d, t);
  return r.d;
}

namespace {

// min or max of a (operand 2) and b (operand 1); signed when b's type is 5.
void *min_max(IlNode *call, bool minimum) {
  if (call->operand_count != 2)
    msg_cannot_generate();
  IlNode *b = call->operands[0];
  IlNode *a = call->operands[1];
  bool is_signed = b->data_type == 5;
  if (is_constant(a) && is_constant(b)) {
    bool a_below = is_signed ? a->value1 < b->value1
                             : static_cast<uint32_t>(a->value1) < static_cast<uint32_t>(b->value1);
    bool keep_a = (a->value1 == b->value1) || (minimum == a_below);
    return constant(call, keep_a ? a->value1 : b->value1);
  }
  PseudoReg *r = vreg_new(0);
  bi_with_operand(I_MOV, r, bi_operand_of(a));
  OperandDesc o = bi_operand_of(b);
  bi_with_operand(I_CMP, r, o);
  int16_t keep = minimum ? (is_signed ? I_JL : I_JB) : (is_signed ? I_JG : I_JA);
  IlSymbol *done = sym_new_block_label();
  mi_append_mem(keep, K_LABEL, done, 0, nullptr);
  bi_with_operand(I_MOV, r, o);
  label(done);
  sel_consume(a);
  sel_consume(b);
  return r;
}

} // namespace

void *expand_min4(IlNode *call) { return min_max(call, true); }
void *expand_max4(IlNode *call) { return min_max(call, false); }
