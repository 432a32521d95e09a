// Floating-point loads, arithmetic, negation, absolute value, conversions,
// stores and comparisons. Operands are class-3 pseudo-registers; an x87
// instruction names its destination register first.
#include "float_eval.h"

#include "driver/messages.h"
#include "driver/options.h"
#include "il/il.h"
#include "machine/vreg.h"
#include "select/decimal.h"
#include "select/insn.h"
#include "select/loop_registers.h"
#include "symbols/frame.h"
#include "symbols/symbol.h"

#include <utility>

namespace {

constexpr int16_t kSetpe = 236;
constexpr int16_t kSetpo = 237;
constexpr int16_t kSete = 227;
constexpr int16_t kSetne = 232;
constexpr int16_t kFucom = 120;
constexpr int16_t kFnstswAx = 114;
constexpr int16_t kSahf = 215;

[[noreturn]] void reject() { msg_cannot_generate(); }

// ---- the scratch temporary ----

// 16 bytes of the procedure's frame for round trips through memory: the
// control words at 0 and 2, values from 8.
IlSymbol *g_scratch = nullptr;
IlSymbol *g_scratch_proc = nullptr;

OperandDesc scratch(int32_t disp, int32_t size) {
  if (g_scratch == nullptr || g_scratch_proc != sel_current_proc) {
    g_scratch = frame_services().sym_new_temporary(sel_current_proc, 13, 16);
    g_scratch_proc = sel_current_proc;
  }
  return sel_symbol_memory(g_scratch, disp, size);
}

// ---- instructions ----

PseudoReg *new_float() { return vreg_new(3); }

MachInsn *reg_mem(int16_t op, PseudoReg *r, uint8_t dest, const OperandDesc &m, int32_t size) {
  MachInsn *i = mi_append_reg_mem(op, r, dest, m.kind, m.sym, m.disp, m.base, m.index, m.scale);
  i->size = static_cast<uint8_t>(size);
  sel_give_alias(i, m);
  return i;
}

MachInsn *mem_only(int16_t op, const OperandDesc &m, int32_t size) {
  MachInsn *i = mi_append_mem(op, m.kind, m.sym, m.disp, m.base, m.index, m.scale);
  i->size = static_cast<uint8_t>(size);
  sel_give_alias(i, m);
  return i;
}

// fld r, [m]
PseudoReg *load(const OperandDesc &m, int32_t size) {
  PseudoReg *r = new_float();
  reg_mem(I_FLD, r, 0, m, size > 8 ? 10 : size);
  return r;
}

// A copy of `r` in a new register.
PseudoReg *copy(PseudoReg *r) {
  PseudoReg *c = new_float();
  mi_append_vreg_vreg(I_FLD, c, r);
  return c;
}

bool is_load(const IlNode *n) {
  return n->result == nullptr && (n->opcode == 30 || n->opcode == 6);
}

// The memory operand of an untranslated load.
OperandDesc load_memory(IlNode *n) {
  OperandDesc d = n->opcode == 30 ? sel_symbol_memory(n->symbol, n->value2, n->size)
                                  : sel_address_memory(n->operands[0], n->value2, n->size);
  d.alias = sel_node_alias(n);
  return d;
}

// The operand of an arithmetic operation: a single-use load of at most 8
// bytes stays in memory, anything else is in a register.
struct FloatOperand {
  bool memory;
  OperandDesc mem;
  PseudoReg *reg;
  int32_t size;
  bool writable;
};

FloatOperand operand_of(IlNode *n, bool writable) {
  FloatOperand o{};
  o.size = n->size;
  if (is_load(n) && n->use_count <= 1 && n->size <= 8) {
    o.memory = true;
    o.mem = load_memory(n);
    return o;
  }
  // A loop's x87 place is read where it lies.
  if (n->result == nullptr)
    if (PseudoReg *place = sel_loop_float_place(n)) {
      o.reg = place;
      return o;
    }
  o.reg = sel_register(n);
  o.writable = writable;
  return o;
}

// The value of `n` in a register the caller may change.
PseudoReg *own_register(IlNode *n) {
  PseudoReg *r = sel_register(n);
  return n->use_count > 1 ? copy(r) : r;
}

void *done(IlNode *n, PseudoReg *r) {
  n->result = r;
  return r;
}

// ---- handlers ----

void *h_load(IlNode *n) { return done(n, load(load_memory(n), n->size)); }

void *h_unary(IlNode *n) {
  PseudoReg *r = own_register(n->operands[0]);
  mi_append_vreg(n->opcode == 1 ? I_FABS : I_FCHS, r);
  sel_consume(n->operands[0]);
  return done(n, r);
}

// The normal and reversed instruction of an operation.
std::pair<int16_t, int16_t> operation(uint8_t opcode) {
  switch (opcode) {
  case 13:
    return {I_FADD, I_FADD};
  case 16:
    return {I_FMUL, I_FMUL};
  case 17:
    return {I_FSUB, I_FSUBR};
  case 14:
    return {I_FDIV, I_FDIVR};
  default:
    reject();
  }
}

void *h_arith(IlNode *n) {
  IlNode *left = n->operands[1];
  IlNode *right = n->operands[0];
  auto [normal, reversed] = operation(n->opcode);
  bool same = left == right;
  FloatOperand l, r;
  bool l_writable = left->use_count == 1 || (same && left->use_count == 2);
  bool r_writable = right->use_count == 1;
  if (left->height >= right->height) {
    l = operand_of(left, l_writable);
    r = operand_of(right, r_writable);
  } else {
    r = operand_of(right, r_writable);
    l = operand_of(left, l_writable);
  }
  PseudoReg *v;
  if (!l.memory && !r.memory) {
    if (r.writable && !same) {
      v = r.reg;
      mi_append_vreg_vreg(reversed, v, l.reg);
    } else {
      v = l.writable ? l.reg : copy(l.reg);
      mi_append_vreg_vreg(normal, v, r.reg);
    }
  } else if (!r.memory) {
    v = r.writable ? r.reg : copy(r.reg);
    reg_mem(reversed, v, 0, l.mem, l.size);
  } else if (!l.memory) {
    v = l.writable ? l.reg : copy(l.reg);
    reg_mem(normal, v, 0, r.mem, r.size);
  } else if (l.size == 4 && r.size != 4) {
    v = load(r.mem, r.size);
    reg_mem(reversed, v, 0, l.mem, l.size);
  } else {
    v = load(l.mem, l.size);
    reg_mem(normal, v, 0, r.mem, r.size);
  }
  sel_consume(left);
  sel_consume(right);
  return done(n, v);
}

// An integer value in a new 32-bit register, extended by its type.
PseudoReg *integer_register(IlNode *v) { return v->size == 4 ? sel_register(v) : sel_widened(v); }

bool signed_integer(uint8_t t) { return t == 5; }

// An integer converted to floating point: fild from memory, through the
// scratch temporary for a register. A 4-byte unsigned value is loaded as the
// 8-byte integer with a zero high word.
PseudoReg *from_integer(IlNode *v) {
  if (v->size > 4)
    reject(); // 64-bit integers come with register pairs
  bool sign = signed_integer(v->data_type);
  if (is_load(v) && v->use_count <= 1 && sign && v->size >= 2) {
    OperandDesc m = load_memory(v);
    PseudoReg *r = new_float();
    reg_mem(I_FILD, r, 0, m, v->size);
    return r;
  }
  return float_from_word(integer_register(v), sign || v->size < 4);
}

// The value rounded to `size` bytes of precision through memory.
PseudoReg *rounded(PseudoReg *r, int32_t size) {
  OperandDesc m = scratch(8, size);
  reg_mem(I_FST, r, 1, m, size);
  return load(m, size);
}

// A floating value converted to an integer of the node's size, truncated
// towards zero or rounded to nearest: the rounding control is switched
// around the store.
void *to_integer(IlNode *n, IlNode *v, bool truncate) {
  if (n->size > 4)
    reject();
  PseudoReg *f = own_register(v);
  OperandDesc saved = scratch(0, 2);
  OperandDesc chop = scratch(2, 2);
  mem_only(I_FSTCW, saved, 2);
  PseudoReg *w = vreg_new(0);
  reg_mem(I_MOVZX, w, 0, saved, 2);
  if (truncate)
    mi_append_vreg_const(I_OR, 0x0C00, nullptr, w);
  else
    mi_append_vreg_const(I_AND, 0xF3FF, nullptr, w);
  MachInsn *st = mi_append_reg_mem(I_MOV, w, 1, chop.kind, chop.sym, chop.disp, chop.base);
  st->size = 2;
  mem_only(I_FLDCW, chop, 2);
  bool wide = n->size == 4 && !signed_integer(n->data_type);
  OperandDesc value = scratch(8, wide ? 8 : 4);
  reg_mem(I_FISTP, f, 1, value, wide ? 8 : 4);
  mem_only(I_FLDCW, saved, 2);
  PseudoReg *r = vreg_new(0);
  reg_mem(I_MOV, r, 0, scratch(8, 4), 4);
  sel_consume(v);
  return done(n, r);
}

// `n`'s operand i as a double: a conversion above it unless it is one.
void widen_to_double(IlNode *n, int i) {
  IlNode *v = n->operands[i];
  if (v->data_type == 11 && v->size == 8)
    return;
  IlNode *c = il_new_node(65, 1);
  c->data_type = 11;
  c->size = 8;
  c->operands[0] = v;
  c->operand_count = 1;
  c->use_count = 1;
  c->ref_count = 1;
  c->height = static_cast<int16_t>(v->height + 1);
  n->operands[i] = c;
}

// x ** y as a call of the library's "pow", which takes two doubles: the
// base is widened as well as the exponent.
void *h_power(IlNode *n) {
  widen_to_double(n, 0);
  widen_to_double(n, 1);
  bool w = backend_options.target == 2;
  const char *name = w ? "?pow" : "pow";
  n->symbol =
      sym_find_or_add_external(name, w ? 4 : 3, 11, backend_options.target == 3 ? 31 : 1, 8, 11);
  n->opcode = 39;
  n->size = 8;
  return il_translate_table[39](n);
}

void *h_convert_to_float(IlNode *n) {
  IlNode *v = n->operands[0];
  if (dec_is_decimal_type(v->data_type))
    return dec_convert_to_float(n);
  PseudoReg *r;
  if (v->data_type == 11) {
    r = sel_register(v);
    if (n->size < v->size)
      r = rounded(r, n->size);
    else if (v->use_count > 1)
      r = copy(r);
  } else if (float_bit_table_wanted(n, v)) {
    r = float_from_int_by_bit_table(v);
  } else {
    r = from_integer(v);
  }
  sel_consume(v);
  return done(n, r);
}

// ---- comparisons ----

// A computed value rounded to its declared precision before a compare;
// loaded values are exact already.
PseudoReg *compare_operand(IlNode *n) {
  PseudoReg *r = sel_register(n);
  const IlNode *k = n;
  while ((k->opcode == 1 || k->opcode == 2 || k->opcode == 65) && k->data_type == 11 &&
         k->operands[0]->data_type == 11 && k->operands[0]->size <= k->size)
    k = k->operands[0];
  if (n->size > 8 || k->opcode == 6 || k->opcode == 30 || k->data_type != 11)
    return r;
  return rounded(r, n->size);
}

// Instruction-set codes 5 and 6 have fucomi; the others read the x87
// status word.
bool has_fucomi() { return backend_options.fp_model == 5 || backend_options.fp_model == 6; }

// Both operands of a relation, the taller tree first, each rounded.
std::pair<PseudoReg *, PseudoReg *> compare_operands(IlNode *rel) {
  IlNode *l = rel->operands[1];
  IlNode *r = rel->operands[0];
  PseudoReg *lr, *rr;
  if (r->height > l->height) {
    rr = compare_operand(r);
    lr = compare_operand(l);
  } else {
    lr = compare_operand(l);
    rr = compare_operand(r);
  }
  return {lr, rr};
}

// fucomi of the relation's operands; LT and LE compare the operands the
// other way round, so that every relation holds on "above" or "equal" and an
// unordered result (CF, ZF and PF set) satisfies none but NE.
uint8_t emit_float_compare(IlNode *rel) {
  auto [lr, rr] = compare_operands(rel);
  uint8_t relation = rel->opcode;
  if (relation == 21 || relation == 22) {
    std::swap(lr, rr);
    relation = relation == 21 ? 19 : 20;
  }
  mi_append_vreg_vreg(I_FUCOMI, lr, rr)->imm = relation;
  sel_consume(rel->operands[1]);
  sel_consume(rel->operands[0]);
  return relation;
}

// fucom left, right and the status word in a register bound to eax. After
// fucom, (a & 0x4500) is 0 for greater, 0x100 for less, 0x4000 for equal
// and 0x4500 for unordered.
PseudoReg *emit_status_compare(IlNode *rel) {
  auto [lr, rr] = compare_operands(rel);
  mi_append_vreg_vreg(kFucom, lr, rr)->imm = rel->opcode;
  PseudoReg *a = vreg_bind(nullptr, HW_EAX);
  mi_set_extra_vreg(mi_append(kFnstswAx), a, 1);
  sel_consume(rel->operands[1]);
  sel_consume(rel->operands[0]);
  return a;
}

void status_op(int16_t op, int32_t value, PseudoReg *a) {
  mi_append_vreg_const(op, value, nullptr, a)->size = 4;
}

// The status word tested so that ZF is set exactly when `relation` holds
// (LE: set exactly when it does not hold).
void status_test(uint8_t relation, PseudoReg *a) {
  switch (relation) {
  case 19:
    status_op(I_TEST, 0x500, a);
    break;
  case 20:
    status_op(I_TEST, 0x4500, a);
    break;
  case 21:
    // neg leaves bit 0x4000 set for less and equal alone.
    status_op(I_AND, 0x4500, a);
    mi_append_vreg(I_NEG, a)->size = 4;
    status_op(I_TEST, 0x4000, a);
    break;
  case 22:
    status_op(I_AND, 0x4500, a);
    status_op(I_CMP, 0x100, a);
    break;
  default:
    status_op(I_AND, 0x4500, a);
    status_op(I_CMP, 0x4000, a);
    break;
  }
}

void jump(int16_t op, IlSymbol *label) { mi_append_mem(op, K_LABEL, label, 0, nullptr); }

// `op` taken only when the compare was ordered (PF clear).
void jump_if_ordered(int16_t op, IlSymbol *label) {
  IlSymbol *past = sym_new_block_label();
  jump(I_JPE, past);
  jump(op, label);
  mi_append(I_LAB)->ref1 = past;
}

// Taken when `op` is or the compare was unordered (PF set).
void jump_if_unordered_or(int16_t op, IlSymbol *label) {
  jump(I_JPE, label);
  jump(op, label);
}

} // namespace

OperandDesc float_scratch(int32_t disp, int32_t size) { return scratch(disp, size); }

MachInsn *float_reg_mem(int16_t op, PseudoReg *r, uint8_t dest, const OperandDesc &m,
                        int32_t size) {
  return reg_mem(op, r, dest, m, size);
}

MachInsn *float_mem_only(int16_t op, const OperandDesc &m, int32_t size) {
  return mem_only(op, m, size);
}

PseudoReg *float_from_word(PseudoReg *x, bool is_signed) {
  OperandDesc low = scratch(8, 4);
  MachInsn *s = mi_append_reg_mem(I_MOV, x, 1, low.kind, low.sym, low.disp, low.base);
  s->size = 4;
  PseudoReg *r = new_float();
  if (is_signed) {
    reg_mem(I_FILD, r, 0, low, 4);
    return r;
  }
  OperandDesc high = scratch(12, 4);
  mi_append_const_mem(I_MOV, 0, nullptr, high.kind, high.sym, high.disp, high.base)->size = 4;
  reg_mem(I_FILD, r, 0, scratch(8, 8), 8);
  return r;
}

void *sel_float(IlNode *n) {
  switch (n->opcode) {
  case 30:
  case 6:
    if (n->size != 4 && n->size != 8)
      reject(); // extended precision values come later
    return h_load(n);
  case 1:
  case 2:
    return h_unary(n);
  case 13:
  case 14:
  case 16:
  case 17:
    return h_arith(n);
  case 65:
    return h_convert_to_float(n);
  case 128: // the second half of a floating pair: the partner's translation sets it
    return il_translate_table[128](n);
  case 122:
    return h_power(n);
  case 39:
  case 130:
    return il_translate_table[n->opcode](n);
  default:
    reject();
  }
}

void float_store(IlNode *v, const OperandDesc &target, int32_t size) {
  if (size != 4 && size != 8)
    reject();
  PseudoReg *r = sel_register(v);
  reg_mem(I_FST, r, 1, target, size);
  sel_consume(v);
}

PseudoReg *float_result(IlNode *v) { return compare_operand(v); }

PseudoReg *float_own_register(IlNode *n) {
  PseudoReg *r = own_register(n);
  sel_consume(n);
  return r;
}

PseudoReg *float_constant(int16_t op) {
  PseudoReg *r = new_float();
  mi_append_vreg(op, r);
  return r;
}

PseudoReg *float_copy(PseudoReg *r) { return copy(r); }

int32_t float_argument(IlNode *arg, PseudoReg *esp) {
  if (arg->size != 4 && arg->size != 8)
    reject();
  PseudoReg *r = sel_register(arg);
  mi_append_vreg_const(I_SUB, arg->size, nullptr, esp);
  OperandDesc top{};
  top.kind = K_BASE;
  top.base = esp;
  reg_mem(I_FST, r, 1, top, arg->size);
  sel_consume(arg);
  return arg->size;
}

void *float_convert(IlNode *n) {
  IlNode *v = n->operands[0];
  if (n->data_type == 11)
    return sel_register(n);
  if (v->data_type != 11 || (n->data_type != 5 && n->data_type != 6 && n->data_type != 1 &&
                             n->data_type != 2 && n->data_type != 4))
    reject();
  return to_integer(n, v, true);
}

void *float_round_to_int(IlNode *n) {
  IlNode *v = n->operands[0];
  if (v->data_type != 11 || (n->data_type != 5 && n->data_type != 6 && n->data_type != 1 &&
                             n->data_type != 2 && n->data_type != 4))
    reject();
  return to_integer(n, v, false);
}

bool float_relation(const IlNode *rel) {
  return rel->operand_count == 2 &&
         (rel->operands[0]->data_type == 11 || rel->operands[1]->data_type == 11);
}

void float_compare_branch(IlNode *rel, bool when_true, IlSymbol *label) {
  if (!has_fucomi()) {
    uint8_t relation = rel->opcode;
    PseudoReg *a = emit_status_compare(rel);
    if (relation == 21) {
      // sahf: CF, PF and ZF from C0, C2 and C3.
      mi_set_extra_vreg(mi_append(kSahf), a, 1);
      if (when_true) {
        jump_if_ordered(I_JBE, label);
      } else {
        jump(I_JA, label);
        jump(I_JPE, label);
      }
    } else {
      status_test(relation, a);
      bool equal = relation == 23 ? !when_true : when_true;
      jump(equal ? I_JE : I_JNE, label);
    }
    sel_consume(rel);
    return;
  }
  uint8_t relation = emit_float_compare(rel);
  switch (relation) {
  case 18:
    when_true ? jump_if_ordered(I_JE, label) : jump_if_unordered_or(I_JNE, label);
    break;
  case 23:
    when_true ? jump_if_unordered_or(I_JNE, label) : jump_if_ordered(I_JE, label);
    break;
  case 19:
    jump(when_true ? I_JAE : I_JB, label);
    break;
  default:
    jump(when_true ? I_JA : I_JBE, label);
    break;
  }
  sel_consume(rel);
}

void *float_compare_value(IlNode *rel) {
  PseudoReg *a = vreg_new(0);
  a->flags |= VREG_BYTE_ONLY;
  if (!has_fucomi()) {
    uint8_t relation = rel->opcode;
    PseudoReg *w = emit_status_compare(rel);
    status_test(relation, w);
    mi_append_vreg(relation == 21 || relation == 23 ? kSetne : kSete, a)->size = 1;
  } else {
    uint8_t relation = emit_float_compare(rel);
    int16_t set = relation == 18   ? kSete
                  : relation == 23 ? kSetne
                  : relation == 19 ? int16_t{I_SETAE}
                                   : int16_t{I_SETA};
    mi_append_vreg(set, a)->size = 1;
    if (relation == 18 || relation == 23) {
      PseudoReg *p = vreg_new(0);
      p->flags |= VREG_BYTE_ONLY;
      mi_append_vreg(relation == 18 ? kSetpo : kSetpe, p)->size = 1;
      mi_append_vreg_vreg(relation == 18 ? I_AND : I_OR, a, p)->size = 1;
    }
  }
  PseudoReg *r = vreg_new(0);
  mi_append_vreg_vreg(I_MOVZX, r, a)->size = 1;
  return done(rel, r);
}
