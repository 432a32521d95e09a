// System built-ins: locked and atomic memory operations, bit test and set,
// the time-stamp counter, processor identification, ports, interrupts, the
// flags register and the thread information block. Operands stand last
// argument first: operand 1 (index 0) is the last argument.
//
// A register that an instruction changes beyond its table row (the addend
// of xadd, the comparand of cmpxchg, the outputs of rdtsc and cpuid) is
// named in an extra slot, so that the machine passes see it written.
#include "builtin_system.h"
#include "builtin_call.h"

#include "driver/messages.h"
#include "driver/options.h"
#include "il/il.h"
#include "machine/vreg.h"
#include "opt/lists.h"
#include "select/builtins.h"
#include "select/insn.h"
#include "select/linkage.h"
#include "select/translate.h"
#include "symbols/frame.h"
#include "symbols/symbol.h"

#include <initializer_list>
#include <utility>

namespace {

constexpr int16_t kBtr = 7;
constexpr int16_t kBts = 8;
constexpr int16_t kCli = 15;
constexpr int16_t kCmpxchg = 38;
constexpr int16_t kCmpxchg8b = 39;
constexpr int16_t kCpuid = 40;
constexpr int16_t kIn = 137; // the port in dx; + 1: an immediate port
constexpr int16_t kInt3 = 143;
constexpr int16_t kIret = 146;
constexpr int16_t kOut = 187;
constexpr int16_t kPopfd = 194;
constexpr int16_t kPushfd = 197;
constexpr int16_t kRdtsc = 206;
constexpr int16_t kSti = 254;
constexpr int16_t kXadd = 264;
constexpr uint8_t kLock = 0x08;
constexpr uint8_t kFs = 0x40;
constexpr uint32_t kReadsDwordCount = 0x80; // the procedure calls "__parmdwords"
constexpr int kNoDwordCount = 28;

// The result-use mark of the call being translated.
const IlNode *g_marked_call = nullptr;
int g_mark = RESULT_NEEDED;

// The frame byte that holds the argument doubleword count of the current
// procedure.
IlSymbol *g_dword_count = nullptr;

bool value_unused(const IlNode *call) {
  int mark = sel_result_use(call);
  return mark == RESULT_UNUSED || mark == RESULT_IN_FLAGS;
}

bool is_constant(const IlNode *n) { return n->result == nullptr && n->opcode == 27; }

IlNode *high_half(IlNode *call) {
  IlNode *h = call->prev;
  return h != nullptr && h->opcode == 128 && h->prev == call ? h : nullptr;
}

void want_operands(IlNode *call, int count) {
  if (call->operand_count != count)
    msg_cannot_generate();
}

void slots(MachInsn *m, std::initializer_list<PseudoReg *> regs) {
  int n = 1;
  for (PseudoReg *r : regs)
    mi_set_extra_vreg(m, r, n++);
}

// The register of operand `n`, copied when the node is used again.
PseudoReg *own_register(IlNode *n) {
  PseudoReg *r = sel_fetch_operand(n);
  sel_consume(n);
  return r;
}

PseudoReg *bound_value(IlNode *n, uint8_t hw) {
  PseudoReg *r = vreg_bind(nullptr, hw);
  mi_append_vreg_vreg(I_MOV, r, sel_register(n));
  sel_consume(n);
  return r;
}

// The dword that pointer operand `p` addresses.
OperandDesc word_at(IlNode *p) {
  OperandDesc d = sel_address_memory(p, 0, 4);
  sel_consume(p);
  return d;
}

MachInsn *reg_memory(int16_t op, PseudoReg *r, uint8_t dest, const OperandDesc &m) {
  return mi_append_reg_mem(op, r, dest, m.kind, m.sym, m.disp, m.base, m.index, m.scale);
}

MachInsn *const_memory(int16_t op, int32_t value, const OperandDesc &m) {
  return mi_append_const_mem(op, value, nullptr, m.kind, m.sym, m.disp, m.base, m.index, m.scale);
}

// The word's read and write carry the call's list; a locked form keeps no
// list and so stays ordered against every memory access.
void give_word_alias(MachInsn *m, uint8_t prefix) {
  if (prefix == 0)
    bi_give_call_alias(m, ALIAS_READ | ALIAS_WRITTEN);
}

// 0 when the flags say zero, else -1 after a carry out and 1 without.
PseudoReg *carry_sign(PseudoReg *v) {
  IlSymbol *done = sym_new_block_label();
  mi_append_mem(I_JE, K_LABEL, done, 0, nullptr);
  mi_append_vreg_vreg(I_SBB, v, v);
  mi_append_vreg_const(I_SBB, -1, nullptr, v);
  mi_append(I_LAB)->ref1 = done;
  return v;
}

PseudoReg *zeroed() {
  PseudoReg *v = vreg_new(0);
  mi_append_vreg_vreg(I_XOR, v, v);
  return v;
}

void *add_to_word(IlNode *call, int16_t op, uint8_t prefix) {
  want_operands(call, 1);
  OperandDesc p = word_at(call->operands[0]);
  if (value_unused(call)) {
    // inc or dec alone; a test of the value reads the flags it leaves.
    MachInsn *m =
        mi_append_mem(op == I_ADD ? I_INC : I_DEC, p.kind, p.sym, p.disp, p.base, p.index, p.scale);
    m->size = 4;
    m->prefix = prefix;
    give_word_alias(m, prefix);
    return nullptr;
  }
  PseudoReg *v = zeroed();
  MachInsn *m = const_memory(op, 1, p);
  m->size = 4;
  m->prefix = prefix;
  give_word_alias(m, prefix);
  return carry_sign(v);
}

void *exchange_add(IlNode *call, uint8_t prefix) {
  want_operands(call, 2);
  IlNode *p = call->operands[1], *n = call->operands[0];
  OperandDesc at{};
  if (p->height >= n->height)
    at = word_at(p);
  PseudoReg *r = own_register(n);
  if (p->height < n->height)
    at = word_at(p);
  MachInsn *m = reg_memory(kXadd, r, 1, at);
  m->size = 4;
  m->prefix = prefix;
  give_word_alias(m, prefix);
  slots(m, {r});
  return r;
}

void *compare_exchange(IlNode *call, uint8_t prefix) {
  want_operands(call, 3);
  IlNode *p = call->operands[2], *newval = call->operands[1], *comparand = call->operands[0];
  OperandDesc at = word_at(p);
  PseudoReg *e, *nv;
  if (comparand->height >= newval->height) {
    e = bound_value(comparand, HW_EAX);
    nv = sel_register(newval);
  } else {
    nv = sel_register(newval);
    e = bound_value(comparand, HW_EAX);
  }
  sel_consume(newval);
  MachInsn *m = reg_memory(kCmpxchg, nv, 1, at);
  m->size = 4;
  m->prefix = prefix;
  give_word_alias(m, prefix);
  slots(m, {e});
  return e;
}

// cmpxchg8b of the qword at p: comparand in edx:eax, new value in ecx:ebx;
// the old qword comes back in edx:eax.
void *compare_exchange8(IlNode *call, uint8_t prefix) {
  want_operands(call, 5);
  IlNode *cmp_high = call->operands[0], *cmp_low = call->operands[1];
  IlNode *new_high = call->operands[2], *new_low = call->operands[3];
  OperandDesc at = sel_address_memory(call->operands[4], 0, 8);
  sel_consume(call->operands[4]);
  IlNode *order[4] = {cmp_low, cmp_high, new_low, new_high};
  if (new_low->height > cmp_low->height)
    order[0] = new_low, order[1] = new_high, order[2] = cmp_low, order[3] = cmp_high;
  for (IlNode *n : order)
    sel_register(n);
  PseudoReg *a = bound_value(cmp_low, HW_EAX);
  PseudoReg *d = bound_value(cmp_high, HW_EDX);
  PseudoReg *b = bound_value(new_low, HW_EBX);
  PseudoReg *c = bound_value(new_high, HW_ECX);
  MachInsn *m = mi_append_mem(kCmpxchg8b, at.kind, at.sym, at.disp, at.base, at.index, at.scale);
  m->size = 8;
  m->prefix = prefix;
  give_word_alias(m, prefix);
  slots(m, {a, b, c, d});
  if (IlNode *high = high_half(call))
    high->result = d;
  return a;
}

void *bit_set(IlNode *call, int16_t op, uint8_t prefix) {
  want_operands(call, 2);
  IlNode *p = call->operands[1], *n = call->operands[0];
  OperandDesc at{};
  MachInsn *m;
  PseudoReg *v;
  if (is_constant(n)) {
    at = word_at(p);
    int32_t bit = n->value1 % 32;
    sel_consume(n);
    v = value_unused(call) ? nullptr : zeroed();
    m = const_memory(op, bit, at);
  } else {
    PseudoReg *r = nullptr;
    if (n->height > p->height) {
      at = word_at(p);
      r = sel_register(n);
    } else {
      r = sel_register(n);
      at = word_at(p);
    }
    sel_consume(n);
    v = value_unused(call) ? nullptr : zeroed();
    m = reg_memory(op, r, 1, at);
  }
  m->size = 4;
  m->prefix = prefix;
  give_word_alias(m, prefix);
  if (v != nullptr)
    mi_append_vreg_const(I_ADC, 0, nullptr, v);
  return v;
}

// The port as an immediate (0..255) or in dx; `in`/`out` then takes the
// accumulator `acc` of `size` bytes.
MachInsn *port_insn(int16_t op, IlNode *port, PseudoReg *acc, int size) {
  MachInsn *m;
  if (is_constant(port) && port->value1 <= 255) {
    m = mi_append_vreg(static_cast<int16_t>(op + 1), acc);
    m->kind1 = K_IMM;
    m->imm = port->value1;
    sel_consume(port);
    slots(m, {acc});
  } else {
    PseudoReg *dx = bound_value(port, HW_EDX);
    m = mi_append_vreg_vreg(op, acc, dx);
    // The port register is A (dx), the accumulator B.
    m->ref1 = dx;
    m->ref2 = acc;
    slots(m, {acc, dx});
  }
  m->dest = m->op == kIn || m->op == kIn + 1 ? 1 : 0;
  m->size = static_cast<uint8_t>(size);
  return m;
}

int port_width(const BuiltinDesc &b) {
  char w = b.name[b.name_length - 1];
  return w == 'b' ? 1 : w == 'w' ? 2 : 4;
}

const BuiltinDesc &desc_of(const IlNode *call) {
  return builtin_entry(call->symbol->proc()->builtin_index);
}

// `mov r, fs:[offset]` or the store into it.
MachInsn *tib_access(PseudoReg *r, uint8_t dest, IlNode *offset) {
  MachInsn *m;
  if (is_constant(offset)) {
    m = mi_append_reg_mem(I_MOV, r, dest, K_ABS, nullptr, offset->value1, nullptr);
    sel_consume(offset);
  } else {
    PseudoReg *o = own_register(offset);
    m = mi_append_reg_mem(I_MOV, r, dest, K_BASE, nullptr, 0, o);
  }
  m->segment = kFs;
  m->size = 4;
  return m;
}

} // namespace

void *expand_addata(IlNode *) { return cg_frame_base(); }

void *expand_fence(IlNode *) {
  mi_append(I_FENCE);
  return nullptr;
}

void *expand_enable(IlNode *) {
  mi_append(kSti);
  return nullptr;
}

void *expand_disable(IlNode *) {
  mi_append(kCli);
  return nullptr;
}

void *expand_intreturn(IlNode *) {
  mi_append(kIret);
  return nullptr;
}

void *expand_interrupt(IlNode *call) {
  want_operands(call, 1);
  IlNode *n = call->operands[0];
  if (!is_constant(n))
    msg_cannot_generate();
  if (n->value1 == 3)
    mi_append(kInt3);
  else
    mi_append_const(I_INT, n->value1, nullptr)->size = 1;
  sel_consume(n);
  return nullptr;
}

void *expand_get_cpu_flags(IlNode *) {
  mi_append(kPushfd)->size = 4;
  PseudoReg *r = vreg_new(0);
  mi_append_vreg(I_POP, r)->size = 4;
  return r;
}

void *expand_set_cpu_flags(IlNode *call) {
  want_operands(call, 1);
  IlNode *x = call->operands[0];
  OperandDesc d = sel_operand(x);
  MachInsn *m;
  if (d.kind == K_IMM || d.kind == K_SYMADDR)
    m = mi_append_const(I_PUSH, d.disp, d.sym);
  else if (d.kind == K_REG)
    m = mi_append_vreg(I_PUSH, d.base);
  else
    m = mi_append_mem(I_PUSH, d.kind, d.sym, d.disp, d.base, d.index, d.scale);
  m->size = 4;
  sel_consume(x);
  mi_append(kPopfd)->size = 4;
  return nullptr;
}

void *expand_rdtsc(IlNode *call) {
  PseudoReg *a = vreg_bind(nullptr, HW_EAX);
  PseudoReg *d = vreg_bind(nullptr, HW_EDX);
  slots(mi_append(kRdtsc), {a, d});
  if (IlNode *high = high_half(call))
    high->result = d;
  return a;
}

void *expand_cpuid(IlNode *call) {
  want_operands(call, 2);
  IlNode *leaf = call->operands[1], *regs = call->operands[0];
  PseudoReg *p = nullptr;
  bool no_store = is_constant(regs) && regs->value1 == 0;
  if (!no_store && regs->height >= leaf->height)
    p = sel_register(regs);
  PseudoReg *a = bound_value(leaf, HW_EAX);
  if (!no_store && p == nullptr)
    p = sel_register(regs);
  PseudoReg *b = vreg_bind(nullptr, HW_EBX);
  PseudoReg *c = vreg_bind(nullptr, HW_ECX);
  PseudoReg *d = vreg_bind(nullptr, HW_EDX);
  slots(mi_append(kCpuid), {a, b, c, d});
  sel_consume(regs);
  if (no_store)
    return nullptr;
  int32_t at = 0;
  for (PseudoReg *r : {a, b, c, d}) {
    MachInsn *m = mi_append_reg_mem(I_MOV, r, 1, at == 0 ? K_BASE : K_BASE_DISP, nullptr, at, p);
    m->size = 4;
    bi_give_call_alias(m, ALIAS_WRITTEN);
    at += 4;
  }
  return p;
}

void *expand_get_tib_value(IlNode *call) {
  want_operands(call, 1);
  if (sel_result_use(call) != RESULT_NEEDED) {
    sel_consume(call->operands[0]);
    return nullptr;
  }
  PseudoReg *r = vreg_new(0);
  tib_access(r, 0, call->operands[0]);
  return r;
}

void *expand_put_tib_value(IlNode *call) {
  want_operands(call, 2);
  IlNode *offset = call->operands[1], *value = call->operands[0];
  PseudoReg *v = own_register(value);
  tib_access(v, 1, offset);
  return nullptr;
}

void *expand_get_tls_index(IlNode *) {
  PseudoReg *t = vreg_new(0);
  mi_append_reg_mem(I_MOV, t, 0, K_ABS, nullptr, 44, nullptr)->segment = kFs;
  // External data: the module's slot number in the thread's storage array.
  IlSymbol *index = sym_create("__tls_index", 11, 5, 4, 6);
  PseudoReg *i = vreg_new(0);
  mi_append_reg_mem(I_MOV, i, 0, K_ABS, index, 0, nullptr)->size = 4;
  mi_append_reg_mem(I_MOV, t, 0, K_BASE_SCALED, nullptr, 0, t, i, 4)->size = 4;
  return t;
}

void *expand_inp(IlNode *call) {
  want_operands(call, 1);
  int size = port_width(desc_of(call));
  PseudoReg *acc = vreg_bind(nullptr, HW_EAX);
  port_insn(kIn, call->operands[0], acc, size);
  if (size == 4)
    return acc;
  PseudoReg *r = vreg_new(0);
  mi_append_vreg_vreg(I_MOVZX, r, acc)->size = static_cast<uint8_t>(size);
  return r;
}

void *expand_outp(IlNode *call) {
  want_operands(call, 2);
  int size = port_width(desc_of(call));
  IlNode *port = call->operands[1], *value = call->operands[0];
  PseudoReg *acc = bound_value(value, HW_EAX);
  port_insn(kOut, port, acc, size);
  return acc;
}

void *expand_inc4(IlNode *call) { return add_to_word(call, I_ADD, 0); }
void *expand_dec4(IlNode *call) { return add_to_word(call, I_SUB, 0); }
void *expand_smp_inc4(IlNode *call) { return add_to_word(call, I_ADD, kLock); }
void *expand_smp_dec4(IlNode *call) { return add_to_word(call, I_SUB, kLock); }
void *expand_xadd4(IlNode *call) { return exchange_add(call, 0); }
void *expand_smp_xadd4(IlNode *call) { return exchange_add(call, kLock); }
void *expand_cmpxchg4(IlNode *call) { return compare_exchange(call, 0); }
void *expand_smp_cmpxchg4(IlNode *call) { return compare_exchange(call, kLock); }
void *expand_cmpxchg8(IlNode *call) { return compare_exchange8(call, 0); }
void *expand_smp_cmpxchg8(IlNode *call) { return compare_exchange8(call, kLock); }
void *expand_bts(IlNode *call) { return bit_set(call, kBts, 0); }
void *expand_btr(IlNode *call) { return bit_set(call, kBtr, 0); }
void *expand_smp_bts(IlNode *call) { return bit_set(call, kBts, kLock); }
void *expand_smp_btr(IlNode *call) { return bit_set(call, kBtr, kLock); }

// xchg of the value's width with the word at p; the value is the old
// contents.
void *expand_xchg(IlNode *call) {
  want_operands(call, 2);
  IlNode *p = call->operands[1], *v = call->operands[0];
  int size = v->size == 1 || v->size == 2 ? v->size : 4;
  OperandDesc at = sel_address_memory(p, 0, size);
  sel_consume(p);
  PseudoReg *r = own_register(v);
  reg_memory(I_XCHG, r, 0, at)->size = static_cast<uint8_t>(size);
  return r;
}

void sel_set_result_use(const IlNode *call, int mark) {
  g_marked_call = mark == RESULT_NEEDED ? nullptr : call;
  g_mark = mark;
}

int sel_result_use(const IlNode *call) { return call == g_marked_call ? g_mark : RESULT_NEEDED; }

int16_t sel_branch_on_call_flags(IlNode *c, bool when_true) {
  if (c->result != nullptr)
    return 0;
  IlNode *call = c;
  IlNode *zero = nullptr;
  bool on_zero = false; // c holds when the value is 0
  if (c->opcode == 18 || c->opcode == 23) {
    zero = c->operands[0];
    call = c->operands[1];
    if (!is_constant(zero) || zero->value1 != 0)
      std::swap(zero, call);
    if (!is_constant(zero) || zero->value1 != 0)
      return 0;
    on_zero = c->opcode == 18;
  }
  if (call->opcode != 39 || call->result != nullptr || call->use_count != 1 || call->size != 4)
    return 0;
  const IlSymbol *callee = call->symbol;
  if (callee == nullptr || callee->storage_class != 66 || callee->proc() == nullptr)
    return 0;
  const BuiltinDesc &b = builtin_entry(callee->proc()->builtin_index);
  if (!(b.flags & 0x08) || (!(b.flags & 0x02) && backend_options.unit_opt_08000000))
    return 0;
  sel_set_result_use(call, RESULT_IN_FLAGS);
  call->result = il_translate_table[call->opcode](call);
  sel_set_result_use(nullptr, RESULT_NEEDED);
  if (call->result != nullptr)
    return 0;
  if (call != c) {
    sel_consume(call);
    sel_consume(zero);
  }
  // The zero flag says whether the value is 0.
  return on_zero == when_true ? I_JE : I_JNE;
}

void sel_save_dword_count(IlSymbol *procedure) {
  g_dword_count = nullptr;
  const ProcExt *p = procedure != nullptr ? procedure->proc() : nullptr;
  if (p == nullptr || !(linkage_info(procedure).flags & LK_PASS_DWORD_COUNT) ||
      !(proc_flag_word(p) & kReadsDwordCount))
    return;
  g_dword_count = frame_services().sym_new_temporary(procedure, 6, 1);
  PseudoReg *al = vreg_bind(vreg_new(2), HW_EAX);
  // al arrives with the procedure.
  MachInsn *arrives = mi_append(I_REGASGP);
  arrives->flags_c |= MC_DEFINES_SLOTS;
  mi_set_extra_vreg(arrives, al, 1);
  OperandDesc t = sel_symbol_memory(g_dword_count, 0, 1);
  reg_memory(I_MOV, al, 1, t)->size = 1;
}

// The count of argument doublewords the caller passed in al, kept at entry.
// A value wider than a byte is zero-extended: the count is unsigned.
void *expand_parmdwords(IlNode *call) {
  if (!(linkage_info(sel_current_proc).flags & LK_PASS_DWORD_COUNT))
    msg_fatal(msg_get(), kNoDwordCount);
  if (g_dword_count == nullptr)
    msg_cannot_generate(); // the IL builder did not mark the procedure
  OperandDesc t = sel_symbol_memory(g_dword_count, 0, 1);
  MachInsn *m;
  PseudoReg *r;
  if (call->size == 1) {
    r = vreg_new(2);
    m = reg_memory(I_MOV, r, 0, t);
  } else {
    r = vreg_new(0);
    m = reg_memory(I_MOVZX, r, 0, t);
  }
  m->size = 1;
  if (backend_options.opt_level >= 3 && m->mem != nullptr) {
    ListCell *read = list_new_cell(g_dword_count);
    read->flags = ALIAS_READ;
    m->mem->alias = read;
  }
  return r;
}
