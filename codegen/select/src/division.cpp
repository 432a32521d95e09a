// Integer division, remainder and the non-negative modulus of values of up to
// four bytes: shifts for signed powers of two, a multiply by the reciprocal
// for other constants when optimising, div or idiv otherwise. Narrower values
// are extended and divided at 32 bits.
#include "division.h"

#include "builtin_checks.h"

#include "driver/messages.h"
#include "driver/options.h"
#include "il/il.h"
#include "machine/vreg.h"
#include "select/insn.h"
#include "select/processor.h"
#include "select/translate.h"

#include <bit>
#include <cstdint>

namespace {

constexpr int16_t kRcr1 = 202; // rcr r, 1

bool small_code() { return backend_options.unit_opt_08000000; }

// Asks a register without a wish of its own to occupy `hw` (a value that
// ends in eax, or one that must stay out of eax and edx).
void prefer(PseudoReg *r, uint8_t hw) {
  if (r != nullptr && r->pref_reg == 0 && r->bound_reg == 0)
    r->pref_reg = hw;
}

// The node that wants the other result of the same division, or null.
IlNode *paired_node(IlNode *n) {
  auto *p = static_cast<IlNode *>(n->next);
  if (p == nullptr || p->result != nullptr || p->next != n || p->operand_count != 2 ||
      p->operands[0] != n->operands[0] || p->operands[1] != n->operands[1])
    return nullptr;
  bool complement = (n->opcode == 14 && p->opcode == 15) || (n->opcode == 15 && p->opcode == 14);
  return complement ? p : nullptr;
}

// The paired node takes `r`; its operands are not translated again.
void give_pair(IlNode *pair, PseudoReg *r) {
  if (pair == nullptr)
    return;
  pair->result = r;
  sel_consume(pair->operands[0]);
  sel_consume(pair->operands[1]);
}

void *finish(IlNode *n, PseudoReg *r) {
  sel_consume(n->operands[0]);
  sel_consume(n->operands[1]);
  n->result = r;
  return r;
}

// A constant divisor at 32 bits, extended as narrow values are (with its
// sign for type 5).
int32_t constant_of(const IlNode *c) {
  bool sign = c->data_type == 5;
  if (c->size == 1)
    return sign ? static_cast<int8_t>(c->value1) : static_cast<uint8_t>(c->value1);
  if (c->size == 2)
    return sign ? static_cast<int16_t>(c->value1) : static_cast<uint16_t>(c->value1);
  return c->value1;
}

// Integer types divided here; floating and decimal values are not.
void check_integer(const IlNode *n) {
  switch (n->data_type) {
  case 1:
  case 2:
  case 4:
  case 5:
  case 6:
  case 21:
  case 42:
    if (n->size <= 4 && n->operand_count == 2)
      return;
    break;
  default:
    break;
  }
  msg_cannot_generate(); // floating, decimal and 64-bit division come elsewhere
}

// A register with the value of `v` that the caller may change.
PseudoReg *own_register(IlNode *v) { return v->size < 4 ? sel_widened(v) : sel_fetch_operand(v); }

// The same for the dividend, which dies here also when its other use is the
// paired node's: that use reads no register.
PseudoReg *own_dividend(IlNode *v, const IlNode *pair) {
  if (pair != nullptr && v->size == 4 && v->use_count == 2)
    return sel_register(v);
  return own_register(v);
}

// The value of `v` as an operand of a one-operand instruction: a register
// or a 4-byte memory operand.
OperandDesc described(IlNode *v) {
  if (v->size < 4) {
    OperandDesc d{};
    d.kind = K_REG;
    d.base = sel_widened(v);
    d.size = 4;
    return d;
  }
  OperandDesc d = sel_operand(v);
  if (d.kind == K_IMM || d.kind == K_SYMADDR) {
    PseudoReg *r = vreg_new(0);
    mi_append_vreg_const(I_MOV, d.disp, d.sym, r);
    d = OperandDesc{};
    d.kind = K_REG;
    d.base = r;
  }
  d.size = 4;
  return d;
}

// op applied to `d` (a one-operand instruction of size 4).
MachInsn *one_operand(int16_t op, const OperandDesc &d) {
  MachInsn *m = d.kind == K_REG
                    ? mi_append_vreg(op, d.base)
                    : mi_append_mem(op, d.kind, d.sym, d.disp, d.base, d.index, d.scale);
  m->size = 4;
  return m;
}

void shift_by(int16_t op, int16_t op1, int32_t k, PseudoReg *r) {
  if (k == 1)
    mi_append_vreg(op1, r);
  else if (k > 1)
    mi_append_vreg_const(op, k, nullptr, r);
}

bool is_simple(const IlNode *n) {
  return n->result == nullptr && (n->opcode == 27 || n->opcode == 29 || n->opcode == 30);
}

// The taller operand tree first, the dividend when they are equal.
void translate_operands(IlNode *dividend, IlNode *divisor) {
  IlNode *first = divisor->height > dividend->height ? divisor : dividend;
  if (!is_simple(first))
    sel_register(first);
}

// ---- signed powers of two ----

// The sign mask of x (all ones for a negative x), and x moved to eax when
// the mask comes from cdq.
PseudoReg *sign_mask(PseudoReg *&x) {
  if (small_code()) {
    PseudoReg *a = vreg_bind(nullptr, HW_EAX);
    mi_append_vreg_vreg(I_MOV, a, x);
    x = a;
    PseudoReg *l = vreg_bind(nullptr, HW_EDX);
    MachInsn *m = mi_append(I_CDQ);
    mi_set_extra_vreg(m, x, 1);
    mi_set_extra_vreg(m, l, 2);
    return l;
  }
  PseudoReg *l = vreg_new(0);
  mi_append_vreg_vreg(I_MOV, l, x);
  mi_append_vreg_const(I_SAR, 31, nullptr, l);
  return l;
}

// |x| in place through the mask: (x ^ l) - l.
void apply_mask(PseudoReg *x, PseudoReg *l) {
  mi_append_vreg_vreg(I_XOR, x, l);
  mi_append_vreg_vreg(I_SUB, x, l);
}

void *power_of_two(IlNode *n, IlNode *pair, int32_t d) {
  IlNode *dividend = n->operands[1];
  uint32_t c = d < 0 ? 0u - static_cast<uint32_t>(d) : static_cast<uint32_t>(d);
  int k = std::countr_zero(c);
  auto mask = static_cast<int32_t>(c - 1);
  PseudoReg *x = own_dividend(dividend, pair);
  PseudoReg *l = sign_mask(x);
  if (n->opcode == 14) {
    if (pair != nullptr) {
      apply_mask(x, l);
      PseudoReg *m = vreg_new(0);
      mi_append_vreg_vreg(I_MOV, m, x);
      mi_append_vreg_const(I_AND, mask, nullptr, m);
      apply_mask(m, l);
      give_pair(pair, m);
      shift_by(I_SHR, I_SHR_1, k, x);
      apply_mask(x, l);
    } else {
      if (c == 2) {
        mi_append_vreg_vreg(I_SUB, x, l);
      } else {
        mi_append_vreg_const(I_AND, mask, nullptr, l);
        mi_append_vreg_vreg(I_ADD, x, l);
      }
      shift_by(I_SAR, I_SAR_1, k, x);
    }
    if (d < 0)
      mi_append_vreg(I_NEG, x);
    return finish(n, x);
  }
  apply_mask(x, l);
  PseudoReg *o = x;
  if (pair != nullptr) {
    o = vreg_new(0);
    mi_append_vreg_vreg(I_MOV, o, x);
    shift_by(I_SHR, I_SHR_1, k, x);
    apply_mask(x, l);
    if (d < 0)
      mi_append_vreg(I_NEG, x);
    give_pair(pair, x);
  }
  mi_append_vreg_const(I_AND, mask, nullptr, o);
  apply_mask(o, l);
  return finish(n, o);
}

// ---- reciprocals ----

struct Magic {
  uint32_t multiplier;
  int shift;
  bool add; // the unsigned form's 33rd multiplier bit
};

Magic magic_unsigned(uint32_t d) {
  uint32_t nc = UINT32_MAX - (0u - d) % d;
  int p = 31;
  uint32_t q1 = 0x80000000u / nc, r1 = 0x80000000u % nc;
  uint32_t q2 = 0x7FFFFFFFu / d, r2 = 0x7FFFFFFFu % d;
  bool add = false;
  uint32_t delta;
  do {
    ++p;
    if (r1 >= nc - r1) {
      q1 = 2 * q1 + 1;
      r1 = 2 * r1 - nc;
    } else {
      q1 = 2 * q1;
      r1 = 2 * r1;
    }
    if (r2 + 1 >= d - r2) {
      add |= q2 >= 0x7FFFFFFFu;
      q2 = 2 * q2 + 1;
      r2 = 2 * r2 + 1 - d;
    } else {
      add |= q2 >= 0x80000000u;
      q2 = 2 * q2;
      r2 = 2 * r2 + 1;
    }
    delta = d - 1 - r2;
  } while (p < 64 && (q1 < delta || (q1 == delta && r1 == 0)));
  return {q2 + 1, p - 32, add};
}

Magic magic_signed(int32_t d) {
  uint32_t ad = d < 0 ? 0u - static_cast<uint32_t>(d) : static_cast<uint32_t>(d);
  uint32_t t = 0x80000000u + (d < 0 ? 1u : 0u);
  uint32_t anc = t - 1 - t % ad;
  int p = 31;
  uint32_t q1 = 0x80000000u / anc, r1 = 0x80000000u % anc;
  uint32_t q2 = 0x80000000u / ad, r2 = 0x80000000u % ad;
  uint32_t delta;
  do {
    ++p;
    q1 *= 2;
    r1 *= 2;
    if (r1 >= anc) {
      ++q1;
      r1 -= anc;
    }
    q2 *= 2;
    r2 *= 2;
    if (r2 >= ad) {
      ++q2;
      r2 -= ad;
    }
    delta = ad - r2;
  } while (q1 < delta || (q1 == delta && r1 == 0));
  uint32_t m = q2 + 1;
  return {d < 0 ? 0u - m : m, p - 32, false};
}

// mul or imul of eax = `multiplier` by `x`: the high half in a register bound
// to edx.
PseudoReg *high_product(int16_t op, uint32_t multiplier, const OperandDesc &x) {
  PseudoReg *e = vreg_bind(nullptr, HW_EAX);
  mi_append_vreg_const(I_MOV, static_cast<int32_t>(multiplier), nullptr, e);
  PseudoReg *h = vreg_bind(nullptr, HW_EDX);
  MachInsn *m = one_operand(op, x);
  mi_set_extra_vreg(m, e, 1);
  mi_set_extra_vreg(m, h, 2);
  return h;
}

// The quotient h is known; the remainder, when wanted, is x - h * d.
void *reciprocal_tail(IlNode *n, IlNode *pair, PseudoReg *h, PseudoReg *x, int32_t d) {
  if (n->opcode == 14 && pair == nullptr)
    return finish(n, h);
  PseudoReg *p = vreg_new(0);
  mi_append_vreg_vreg(I_MOV, p, h);
  MachInsn *m = mi_append_vreg_vreg(I_IMUL, p, p);
  m->imm2 = d;
  m->flags_a |= MA_THREE_OPERAND;
  mi_append_vreg_vreg(I_SUB, x, p);
  if (n->opcode == 14) {
    give_pair(pair, x);
    return finish(n, h);
  }
  give_pair(pair, h);
  return finish(n, x);
}

void *reciprocal(IlNode *n, IlNode *pair, int32_t d, bool is_signed) {
  IlNode *dividend = n->operands[1];
  Magic g = is_signed ? magic_signed(d) : magic_unsigned(static_cast<uint32_t>(d));
  bool opposite = is_signed && (static_cast<int32_t>(g.multiplier) < 0) != (d < 0);
  bool keep = n->opcode == 15 || pair != nullptr || g.add || opposite;
  OperandDesc xd{};
  PseudoReg *x = nullptr;
  if (keep) {
    x = own_dividend(dividend, pair);
    prefer(x, HW_ECX);
    xd.kind = K_REG;
    xd.base = x;
  } else {
    xd = described(dividend);
    if (xd.kind == K_REG && dividend->use_count <= 1)
      prefer(xd.base, HW_ECX);
  }
  PseudoReg *h = high_product(is_signed ? I_IMUL2 : I_MUL, g.multiplier, xd);
  if (is_signed) {
    auto m = static_cast<int32_t>(g.multiplier);
    if (m < 0 && d > 0)
      mi_append_vreg_vreg(I_ADD, h, x);
    else if (m > 0 && d < 0)
      mi_append_vreg_vreg(I_SUB, h, x);
    shift_by(I_SAR, I_SAR_1, g.shift, h);
    PseudoReg *t = vreg_new(0);
    mi_append_vreg_vreg(I_MOV, t, h);
    mi_append_vreg_const(I_SHR, 31, nullptr, t);
    mi_append_vreg_vreg(I_ADD, h, t);
  } else if (g.add) {
    mi_append_vreg_vreg(I_ADD, h, x);
    if (g.shift > 0)
      mi_append_vreg(kRcr1, h);
    shift_by(I_SHR, I_SHR_1, g.shift - 1, h);
  } else {
    shift_by(I_SHR, I_SHR_1, g.shift, h);
  }
  return reciprocal_tail(n, pair, h, x, d);
}

// ---- div and idiv ----

struct Divided {
  PseudoReg *quotient;  // bound to eax
  PseudoReg *remainder; // bound to edx
};

// The divisor as div and idiv take it: a register or a 4-byte memory
// operand, never a constant.
OperandDesc divisor_operand(IlNode *divisor) {
  OperandDesc d{};
  if (divisor->size < 4 && divisor->result == nullptr && divisor->opcode == 27) {
    PseudoReg *r = vreg_new(0);
    mi_append_vreg_const(I_MOV, constant_of(divisor), nullptr, r);
    d.kind = K_REG;
    d.base = r;
    d.size = 4;
  } else {
    d = described(divisor);
  }
  if (d.kind == K_REG && divisor->use_count <= 1)
    prefer(d.base, HW_ECX);
  return d;
}

// edx:eax = the dividend extended, then div or idiv.
Divided divide(IlNode *dividend, const OperandDesc &s, bool is_signed) {
  PseudoReg *a;
  if (dividend->size < 4) {
    PseudoReg *v = sel_register(dividend);
    a = vreg_bind(
        sel_resize_new(sel_class_of_size(dividend->size), 0, dividend->data_type == 5 ? 5 : 6, v),
        HW_EAX);
  } else {
    a = vreg_bind(nullptr, HW_EAX);
    OperandDesc v = sel_operand(dividend);
    if (v.kind == K_IMM || v.kind == K_SYMADDR)
      mi_append_vreg_const(I_MOV, v.disp, v.sym, a);
    else if (v.kind == K_REG) {
      if (dividend->use_count <= 1)
        prefer(v.base, HW_EAX);
      mi_append_vreg_vreg(I_MOV, a, v.base);
    } else
      mi_append_reg_mem(I_MOV, a, 0, v.kind, v.sym, v.disp, v.base, v.index, v.scale)->size = 4;
  }
  PseudoReg *e = vreg_bind(nullptr, HW_EDX);
  if (!is_signed) {
    mi_append_vreg_vreg(I_XOR, e, e);
  } else if (small_code() || processor_extends_with_cdq()) {
    MachInsn *m = mi_append(I_CDQ);
    mi_set_extra_vreg(m, a, 1);
    mi_set_extra_vreg(m, e, 2);
  } else {
    mi_append_vreg_vreg(I_MOV, e, a);
    mi_append_vreg_const(I_SAR, 31, nullptr, e);
  }
  MachInsn *m = one_operand(is_signed ? I_IDIV : I_DIV, s);
  mi_set_extra_vreg(m, a, 1);
  mi_set_extra_vreg(m, e, 2);
  return {a, e};
}

void *inline_division(IlNode *n, IlNode *pair, bool is_signed) {
  OperandDesc s = divisor_operand(n->operands[0]);
  Divided r = divide(n->operands[1], s, is_signed);
  if (n->opcode == 14) {
    give_pair(pair, r.remainder);
    return finish(n, r.quotient);
  }
  give_pair(pair, r.quotient);
  return finish(n, r.remainder);
}

void *divide_or_remainder(IlNode *n) {
  check_integer(n);
  IlNode *divisor = n->operands[0];
  IlNode *dividend = n->operands[1];
  IlNode *pair = paired_node(n);
  bool is_signed = n->data_type != 6;
  translate_operands(dividend, divisor);
  if (divisor->result != nullptr || divisor->opcode != 27)
    return inline_division(n, pair, is_signed);
  int32_t d = constant_of(divisor);
  if (d == 0)
    return inline_division(n, pair, is_signed);
  uint32_t ad = d < 0 ? 0u - static_cast<uint32_t>(d) : static_cast<uint32_t>(d);
  if (n->data_type == 5 && std::has_single_bit(ad) && (n->opcode == 14 || !small_code()))
    return power_of_two(n, pair, d);
  if (backend_options.opt_level >= 2 && !small_code())
    return reciprocal(n, pair, d, n->data_type == 5);
  return inline_division(n, pair, is_signed);
}

} // namespace

namespace {

// A division its check guards stays behind the check.
void *checked(IlNode *n, void *result) {
  if (n->flags & NODE_DIVISION_CHECKED)
    mi_append(I_FENCE);
  return result;
}

} // namespace

void *sel_div(IlNode *n) { return checked(n, divide_or_remainder(n)); }

void *sel_rem(IlNode *n) { return checked(n, divide_or_remainder(n)); }

// The remainder made non-negative for signed operands: |divisor| is added to
// a negative remainder, selected by the remainder's sign mask instead of a
// branch.
void *sel_mod(IlNode *n) {
  check_integer(n);
  IlNode *divisor = n->operands[0];
  IlNode *dividend = n->operands[1];
  bool is_signed = n->data_type != 6;
  translate_operands(dividend, divisor);
  if (!is_signed || n->data_type != 5) {
    OperandDesc s = divisor_operand(divisor);
    return finish(n, divide(dividend, s, is_signed).remainder);
  }
  // |divisor| in a register of its own: (m ^ t) - t with t its sign mask.
  PseudoReg *m;
  if (divisor->result == nullptr && divisor->opcode == 27) {
    m = vreg_new(0);
    mi_append_vreg_const(I_MOV, constant_of(divisor), nullptr, m);
  } else {
    m = own_register(divisor);
  }
  prefer(m, HW_ECX);
  OperandDesc s{};
  s.kind = K_REG;
  s.base = m;
  s.size = 4;
  Divided r = divide(dividend, s, true);
  PseudoReg *t = vreg_new(0);
  mi_append_vreg_vreg(I_MOV, t, m);
  mi_append_vreg_const(I_SAR, 31, nullptr, t);
  apply_mask(m, t);
  PseudoReg *u = vreg_new(0);
  mi_append_vreg_vreg(I_MOV, u, r.remainder);
  mi_append_vreg_const(I_SAR, 31, nullptr, u);
  mi_append_vreg_vreg(I_AND, u, m);
  mi_append_vreg_vreg(I_ADD, r.remainder, u);
  return finish(n, r.remainder);
}
