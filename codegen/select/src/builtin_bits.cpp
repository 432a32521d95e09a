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

// xchg al, ah on `a` (bound to eax) of class `cls`, seen as a byte register
// around the exchange.
void exchange_low_bytes(PseudoReg *a, uint8_t cls) {
  sel_resize_in_place(cls, 2, 0, a);
  MachInsn *x = mi_append_vreg_vreg(I_XCHG, a, a);
  x->size = 1;
  x->flags_d |= MD_HIGH_BYTE_SECOND;
  sel_resize_in_place(2, cls, 0, a);
}

// The bytes of a copy of the value of `n` reversed (the copy, so that
// nothing takes the register for a known value): bswap, or on the 386
// instruction set, which lacks it, the two low bytes exchanged, the halves
// exchanged and the two low bytes exchanged again, in eax.
PseudoReg *swapped(IlNode *n) {
  if (backend_options.fp_model == 1)
    n->pref_reg = HW_EAX;
  PseudoReg *v = sel_fetch_operand(n);
  PseudoReg *r = vreg_new(0);
  mi_append_vreg_vreg(I_MOV, r, v);
  if (backend_options.fp_model != 1) {
    mi_append_vreg(kBswap, r);
    return r;
  }
  PseudoReg *a = vreg_bind(r, HW_EAX);
  exchange_low_bytes(a, 0);
  mi_append_vreg_const(kRor, 16, nullptr, a);
  exchange_low_bytes(a, 0);
  return a;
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
  sel_give_alias(m, d); // an operand variable's own list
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
  x->pref_reg = HW_EAX;
  PseudoReg *a = vreg_bind(sel_fetch_operand(x), HW_EAX);
  exchange_low_bytes(a, 1);
  // Extended as the result's type says: a store into a wider variable
  // takes the whole register.
  sel_resize_in_place(1, 0, call->data_type == 6 ? 6 : 5, a);
  sel_consume(x);
  return a;
}

void *expand_reverse4(IlNode *call) {
  IlNode *x = call->operands[0];
  if (is_constant(x))
    return constant(call,
                    static_cast<int32_t>(__builtin_bswap32(static_cast<uint32_t>(x->value1))));
  PseudoReg *r = swapped(x);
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

namespace {

IlNode *high_word_of(IlNode *call) {
  IlNode *h = call->prev;
  return h != nullptr && h->opcode == 128 && h->prev == call ? h : nullptr;
}

// min or max of two 64-bit values given as pairs, high word first: b is
// operands 1 and 2, a operands 3 and 4. `first` takes the other pair on the
// high words, `second` keeps the register pair; equal high words decide on
// the low words unsigned.
void *min_max8(IlNode *call, bool minimum) {
  if (call->operand_count != 4)
    msg_cannot_generate();
  bool is_signed = call->operands[0]->data_type == 5;
  int16_t first = minimum ? (is_signed ? I_JG : I_JA) : (is_signed ? I_JL : I_JB);
  int16_t second = minimum ? (is_signed ? I_JL : I_JB) : (is_signed ? I_JG : I_JA);
  // The register pair is the higher tree, the other pair is read in place.
  bool b_in_register = call->operands[2]->height < call->operands[0]->height;
  IlNode *rh_node = call->operands[b_in_register ? 0 : 2];
  IlNode *rl_node = call->operands[b_in_register ? 1 : 3];
  IlNode *oh_node = call->operands[b_in_register ? 2 : 0];
  IlNode *ol_node = call->operands[b_in_register ? 3 : 1];
  PseudoReg *rh = sel_fetch_operand(rh_node);
  PseudoReg *rl = sel_fetch_operand(rl_node);
  // Both descriptors before the first jump: code that computes the low
  // word must run on both paths to the moves.
  OperandDesc oh = bi_operand_of(oh_node);
  OperandDesc ol = bi_operand_of(ol_node);
  IlSymbol *keep = sym_new_block_label();
  IlSymbol *take = sym_new_block_label();
  bi_with_operand(I_CMP, rh, oh);
  mi_append_mem(second, K_LABEL, keep, 0, nullptr);
  mi_append_mem(first, K_LABEL, take, 0, nullptr);
  bi_with_operand(I_CMP, rl, ol);
  mi_append_mem(second == I_JG || second == I_JA ? I_JA : I_JB, K_LABEL, keep, 0, nullptr);
  label(take);
  bi_with_operand(I_MOV, rh, oh);
  bi_with_operand(I_MOV, rl, ol);
  label(keep);
  for (int i = 0; i < 4; ++i)
    sel_consume(call->operands[i]);
  if (IlNode *high = high_word_of(call))
    high->result = rh;
  call->result = rl;
  return rl;
}

bool foldable(const IlNode *call) {
  return call->use_count == 1 && call->ref_count == 1 && call->result == nullptr &&
         call->operand_count == 2;
}

// "__min4"/"__max4" with a constant a (operand 2): both constant fold to the
// node kept; otherwise the constant becomes operand 1.
IlNode *simplify_min_max(IlNode *call, bool minimum) {
  if (call->operand_count != 2 || call->result != nullptr)
    return call;
  IlNode *b = call->operands[0];
  IlNode *a = call->operands[1];
  if (!is_constant(a) || a->operand_count != 0)
    return call;
  if (is_constant(b) && b->operand_count == 0) {
    if (!foldable(call))
      return call; // the expansion folds it
    bool is_signed = b->data_type == 5;
    bool a_below = is_signed ? a->value1 < b->value1
                             : static_cast<uint32_t>(a->value1) < static_cast<uint32_t>(b->value1);
    IlNode *kept = (a->value1 == b->value1) || (minimum == a_below) ? a : b;
    ++kept->use_count;
    ++kept->ref_count;
    il_release_node(call, true);
    return kept;
  }
  // The signedness is read from operand 1: exchange only values of one type.
  if (a->data_type == b->data_type) {
    call->operands[0] = a;
    call->operands[1] = b;
  }
  return call;
}

} // namespace

void *expand_min8(IlNode *call) { return min_max8(call, true); }
void *expand_max8(IlNode *call) { return min_max8(call, false); }
IlNode *bi_min4_simplify(IlNode *call) { return simplify_min_max(call, true); }
IlNode *bi_max4_simplify(IlNode *call) { return simplify_min_max(call, false); }

namespace {

bool constant_operands(const IlNode *call) {
  for (int i = 0; i < call->operand_count; ++i)
    if (!is_constant(call->operands[i]) || call->operands[i]->operand_count != 0)
      return false;
  return true;
}

// The 64-bit value of operands `at` (high word) and `at + 1` (low word), or
// of the one 64-bit constant operand `at`.
uint64_t constant64(const IlNode *call, int at) {
  const IlNode *h = call->operands[at];
  if (at + 1 >= call->operand_count)
    return static_cast<uint32_t>(h->value1) | uint64_t{static_cast<uint32_t>(h->value2)} << 32;
  const IlNode *l = call->operands[at + 1];
  return static_cast<uint32_t>(l->value1) | uint64_t{static_cast<uint32_t>(h->value1)} << 32;
}

// Registers holding the 64-bit result `v`: the call's low word and the high
// word for its high-word node.
void *constant64_result(IlNode *call, uint64_t v) {
  for (int i = 0; i < call->operand_count; ++i)
    sel_consume(call->operands[i]);
  PseudoReg *l = vreg_new(0);
  mi_append_vreg_const(I_MOV, static_cast<int32_t>(v), nullptr, l);
  if (IlNode *high = high_word_of(call)) {
    PseudoReg *h = vreg_new(0);
    mi_append_vreg_const(I_MOV, static_cast<int32_t>(v >> 32), nullptr, h);
    high->result = h;
  }
  call->result = l;
  return l;
}

void *pair_result(IlNode *call, PseudoReg *low, PseudoReg *high) {
  for (int i = 0; i < call->operand_count; ++i)
    sel_consume(call->operands[i]);
  if (IlNode *h = high_word_of(call))
    h->result = high;
  call->result = low;
  return low;
}

// The call made a call of `name` (with a question mark before it on target
// W) with a result of `size` bytes.
void *redirect_sized(IlNode *call, const char *name, uint8_t linkage, int32_t size) {
  std::string n = name;
  if (backend_options.target == 2)
    n.insert(n.begin(), '?');
  call->symbol =
      sym_find_or_add_external(n.data(), static_cast<uint16_t>(n.size()), 11, linkage, size, 6);
  return il_translate_table[39](call);
}

uint64_t rotate64(uint64_t v, uint32_t count, bool left) {
  uint32_t c = count & 63;
  if (c == 0)
    return v;
  return left ? (v << c) | (v >> (64 - c)) : (v >> c) | (v << (64 - c));
}

// (lo, hi) rotated by c in 1..31 towards the high word (`towards_high`) or
// the low word, through a copy t of the word that is shifted last.
void rotate_words(PseudoReg *lo, PseudoReg *hi, bool towards_high, int32_t c, PseudoReg *ecx) {
  PseudoReg *t = vreg_new(0);
  if (towards_high) {
    mi_append_vreg_vreg(I_MOV, t, lo);
    bi_double_shift(ecx ? kShldCl : kShld, lo, hi, c, ecx);
    bi_double_shift(ecx ? kShldCl : kShld, hi, t, c, ecx);
  } else {
    mi_append_vreg_vreg(I_MOV, t, hi);
    bi_double_shift(ecx ? kShrdCl : kShrd, hi, lo, c, ecx);
    bi_double_shift(ecx ? kShrdCl : kShrd, lo, t, c, ecx);
  }
}

// "__llrotl"/"__llrotr"(v, n): operand 1 the count, 2 and 3 v's high and
// low words.
void *rotate64_expand(IlNode *call, bool left) {
  if (call->operand_count != 3)
    msg_cannot_generate();
  if (constant_operands(call))
    return constant64_result(
        call,
        rotate64(constant64(call, 1), static_cast<uint32_t>(call->operands[0]->value1), left));
  IlNode *count = call->operands[0];
  PseudoReg *hi = sel_fetch_operand(call->operands[1]);
  PseudoReg *lo = sel_fetch_operand(call->operands[2]);
  if (is_constant(count)) {
    int32_t c = count->value1 & 63;
    if (!left && c != 0)
      c = 64 - c;
    // As a left rotation by c.
    if (c == 32)
      return pair_result(call, hi, lo);
    if (c > 32)
      rotate_words(lo, hi, false, 64 - c, nullptr);
    else if (c != 0)
      rotate_words(lo, hi, true, c, nullptr);
    return pair_result(call, lo, hi);
  }
  PseudoReg *n = sel_register(count);
  PseudoReg *ecx = vreg_bind(nullptr, HW_ECX);
  mi_append_vreg_vreg(I_MOV, ecx, n);
  mi_append_vreg_const(I_AND, 63, nullptr, ecx);
  mi_append_vreg_const(I_CMP, 32, nullptr, ecx);
  IlSymbol *half = sym_new_block_label();
  IlSymbol *above = sym_new_block_label();
  IlSymbol *joined = sym_new_block_label();
  mi_append_mem(I_JE, K_LABEL, half, 0, nullptr);
  mi_append_mem(I_JA, K_LABEL, above, 0, nullptr);
  rotate_words(lo, hi, left, 0, ecx);
  mi_append_mem(I_JMP, K_LABEL, joined, 0, nullptr);
  label(above);
  mi_append_vreg_const(I_SUB, 64, nullptr, ecx);
  mi_append_vreg(I_NEG, ecx);
  rotate_words(lo, hi, !left, 0, ecx);
  mi_append_mem(I_JMP, K_LABEL, joined, 0, nullptr);
  label(half);
  // The words exchanged.
  PseudoReg *t = vreg_new(0);
  mi_append_vreg_vreg(I_MOV, t, lo);
  mi_append_vreg_vreg(I_MOV, lo, hi);
  mi_append_vreg_vreg(I_MOV, hi, t);
  label(joined);
  return pair_result(call, lo, hi);
}

int leading_zeros64(uint64_t v) { return v == 0 ? 64 : std::countl_zero(v); }
int trailing_zeros64(uint64_t v) { return v == 0 ? 64 : std::countr_zero(v); }

} // namespace

// "__reverse8"(x): operand 1 x's high word, operand 2 its low word; the
// result's low word is the reversed high word.
void *expand_reverse8(IlNode *call) {
  if (call->operand_count == 1 && constant_operands(call))
    return constant64_result(call, __builtin_bswap64(constant64(call, 0)));
  if (call->operand_count != 2)
    msg_cannot_generate();
  if (constant_operands(call))
    return constant64_result(call, __builtin_bswap64(constant64(call, 0)));
  PseudoReg *low = swapped(call->operands[0]);
  PseudoReg *high = swapped(call->operands[1]);
  return pair_result(call, low, high);
}

void *expand_cntlz8(IlNode *call) {
  if ((call->operand_count == 1 || call->operand_count == 2) && constant_operands(call))
    return constant(call, leading_zeros64(constant64(call, 0)));
  if (backend_options.target == 3)
    return redirect_sized(call, "_p5cntlz8", 31, 8);
  return redirect_sized(call, bsr_in_line() ? "_p6cntlz8" : "_p5cntlz8", 1, 8);
}

void *expand_cnttz8(IlNode *call) {
  if ((call->operand_count == 1 || call->operand_count == 2) && constant_operands(call))
    return constant(call, trailing_zeros64(constant64(call, 0)));
  return redirect_sized(call, bsr_in_line() ? "_p6cnttz8" : "_p5cnttz8", 1, 8);
}

void *expand_llrotl(IlNode *call) { return rotate64_expand(call, true); }
void *expand_div8(IlNode *call) {
  return redirect_sized(call, "_DIV8", backend_options.target == 3 ? 31 : 1, 8);
}
void *expand_mod8(IlNode *call) {
  return redirect_sized(call, "_MOD8", backend_options.target == 3 ? 31 : 1, 8);
}
void *expand_llrotr(IlNode *call) { return rotate64_expand(call, false); }

namespace {

// A call used once whose operands are all constants of one word, or one
// 64-bit constant.
bool foldable64(const IlNode *call, int words) {
  if (call->use_count != 1 || call->ref_count != 1 || call->result != nullptr)
    return false;
  if (call->operand_count != words && call->operand_count != words - 1)
    return false;
  return constant_operands(call);
}

IlNode *constant_node(const IlNode *like, uint8_t data_type, uint32_t v) {
  IlNode *n = il_new_node(27, 0);
  n->data_type = data_type;
  n->size = 4;
  n->value1 = static_cast<int32_t>(v);
  n->value2 = data_type == 5 && static_cast<int32_t>(v) < 0 ? -1 : 0;
  n->height = 1;
  n->use_count = n->ref_count = 1;
  n->line = like->line;
  return n;
}

// The call replaced by the 64-bit constant v: the low word in its place,
// the high word in its high-word node.
IlNode *folded64(IlNode *call, uint64_t v) {
  IlNode *low = constant_node(call, call->data_type, static_cast<uint32_t>(v));
  if (IlNode *high = high_word_of(call)) {
    high->opcode = 27;
    high->value1 = static_cast<int32_t>(v >> 32);
    high->value2 = high->data_type == 5 && high->value1 < 0 ? -1 : 0;
    high->size = 4;
    high->height = 1;
    high->operand_count = 0;
    high->prev = nullptr;
    call->prev = nullptr;
  }
  il_release_node(call, true);
  return low;
}

IlNode *count_simplify(IlNode *call, bool leading) {
  if (!foldable64(call, 2))
    return call;
  uint64_t v = constant64(call, 0);
  IlNode *n =
      constant_node(call, call->data_type,
                    static_cast<uint32_t>(leading ? leading_zeros64(v) : trailing_zeros64(v)));
  il_release_node(call, true);
  return n;
}

// Operand 1 the count, then the value as two words or one 64-bit constant.
IlNode *rotate64_simplify(IlNode *call, bool left) {
  if (foldable64(call, 3))
    return folded64(call, rotate64(constant64(call, 1),
                                   static_cast<uint32_t>(call->operands[0]->value1), left));
  // A rotation by a multiple of 64 whose high word is not used: the low word.
  if (call->use_count == 1 && call->ref_count == 1 && call->result == nullptr &&
      call->operand_count == 3 && is_constant(call->operands[0]) &&
      (call->operands[0]->value1 & 63) == 0 && high_word_of(call) == nullptr) {
    IlNode *low = call->operands[2];
    ++low->use_count;
    ++low->ref_count;
    il_release_node(call, true);
    return low;
  }
  return call;
}

} // namespace

IlNode *bi_reverse8_simplify(IlNode *call) {
  return foldable64(call, 2) ? folded64(call, __builtin_bswap64(constant64(call, 0))) : call;
}
IlNode *bi_cntlz8_simplify(IlNode *call) { return count_simplify(call, true); }
IlNode *bi_cnttz8_simplify(IlNode *call) { return count_simplify(call, false); }
IlNode *bi_llrotl_simplify(IlNode *call) { return rotate64_simplify(call, true); }
IlNode *bi_llrotr_simplify(IlNode *call) { return rotate64_simplify(call, false); }
