// Parameters that arrive in registers: the optimizer's register loads (IL
// code 130) at the entry read the registers the caller loaded, and its
// binding lists (IL code 132) say which registers hold which parameters.
#include "register_parameters.h"

#include "driver/messages.h"
#include "il/il.h"
#include "machine/vreg.h"
#include "select/insn.h"
#include "select/linkage.h"
#include "select/loop_registers.h"
#include "select/translate.h"
#include "symbols/symbol.h"

#include <algorithm>

namespace {

// The entry block's registers as they arrived, one pseudo-register per
// register code; the general ones are given their values by one marker
// after `proc`, the floating ones (st(0) first) by another.
struct ArrivedRegisters {
  const IlSymbol *procedure = nullptr;
  MachInsn *proc = nullptr;
  MachInsn *general = nullptr;
  MachInsn *floating = nullptr;
  PseudoReg *regs[HW_ST0 + 8] = {};
  int general_count = 0;
};
ArrivedRegisters g_arrived;

// The `proc` of the block being translated, or null after the entry block.
MachInsn *entry_proc() {
  for (MachInsn *m = list_head; m != nullptr; m = m->next) {
    if (m->op == I_PROC)
      return m;
    if (m == list_tail)
      break;
  }
  return nullptr;
}

bool general_register(int32_t code) { return code >= HW_EAX && code <= HW_ESI; }
bool floating_register(int32_t code) { return code >= HW_ST0 && code < HW_ST0 + 8; }

bool is_marker(const MachInsn *m) {
  return (m->op == I_REGASGP || m->op == I_REGASFP) && (m->flags_c & MC_DEFINES_SLOTS);
}

// True when the record's markers are the ones that follow `proc` (the record
// is not left from an earlier procedure whose instructions took the same
// places).
bool markers_follow(const ArrivedRegisters &a, MachInsn *proc) {
  for (MachInsn *marker : {a.general, a.floating}) {
    if (marker == nullptr)
      continue;
    bool found = false;
    for (MachInsn *m = proc->next; m != nullptr && is_marker(m) && !found; m = m->next)
      found = m == marker;
    if (!found)
      return false;
  }
  return true;
}

// The arrival record of the entry block being translated, or null.
ArrivedRegisters *arrived() {
  MachInsn *proc = entry_proc();
  if (proc == nullptr)
    return nullptr;
  if (g_arrived.procedure != sel_current_proc || g_arrived.proc != proc ||
      !markers_follow(g_arrived, proc))
    g_arrived = ArrivedRegisters{sel_current_proc, proc};
  return &g_arrived;
}

MachInsn *marker(const ArrivedRegisters &a, int16_t op) {
  MachInsn *m = mi_new(a.proc, op);
  m->flags_c |= MC_DEFINES_SLOTS;
  return m;
}

// The floating registers of a binding list at the entry: every register up
// to the highest one listed arrived, st(0) first.
void receive_floating(ArrivedRegisters &a, const IlNode *list) {
  int highest = -1;
  for (const IlNode *item = list; item != nullptr && item->opcode == 132;
       item = item->operand_count > 0 ? item->operands[0] : nullptr)
    if (floating_register(item->value1))
      highest = std::max(highest, item->value1 - HW_ST0);
  if (highest < 0 || a.floating != nullptr)
    return;
  a.floating = marker(a, I_REGASFP);
  for (int k = 0; k <= highest; ++k) {
    PseudoReg *r = vreg_new(3);
    a.regs[HW_ST0 + k] = r;
    mi_set_extra_vreg(a.floating, r, k + 1);
  }
}

void label(IlSymbol *l) { mi_append(I_LAB)->ref1 = l; }
void jump(int16_t op, IlSymbol *l) { mi_append_mem(op, K_LABEL, l, 0, nullptr); }

MachInsn *at_edi(int16_t op, PseudoReg *reg, int32_t disp, int32_t size, PseudoReg *edi) {
  MachInsn *m = mi_append_reg_mem(op, reg, 1, disp != 0 ? K_BASE_DISP : K_BASE, nullptr, disp, edi);
  m->size = static_cast<uint8_t>(size);
  return m;
}

// fstp from st(0), which the x87 stack pass leaves alone: how many floating
// arguments arrived is known only when the code runs.
void pop_to_edi(int32_t size, PseudoReg *edi) {
  mi_append_mem(I_FSTP, K_BASE, nullptr, 0, edi)->size = static_cast<uint8_t>(size);
}

} // namespace

bool sel_stores_described_arguments(const IlSymbol *procedure) {
  const LinkageInfo &l = linkage_info(procedure);
  const ProcExt *p = procedure->proc();
  return (l.flags & LK_PARM_DESCRIPTOR) && (l.flags & LK_REGISTER_PARAMS) &&
         (procedure->entry_flags() & 0x28) == 0x20 && p != nullptr && p->first_param != nullptr;
}

void sel_store_described_arguments(IlSymbol *procedure) {
  ArrivedRegisters *a = arrived();
  if (a == nullptr)
    msg_cannot_generate();
  // The parameter area is addressed through ebp.
  sel_stack_allocated = true;
  const int32_t base = cg_parm_offset_base(procedure);
  PseudoReg *frame = cg_frame_base();
  // The general registers as they arrived, and the three walkers: the
  // descriptor (ebx), the slot (edi) and how many general registers are
  // stored (esi).
  a->general = marker(*a, I_REGASGP);
  const LinkageInfo &l = linkage_info(procedure);
  PseudoReg *args[6] = {};
  int count = 0;
  for (; count < 6 && l.gp_param_regs[count] != 0; ++count) {
    args[count] = vreg_bind(nullptr, l.gp_param_regs[count]);
    mi_set_extra_vreg(a->general, args[count], count + 1);
  }
  a->general_count = count;
  PseudoReg *t = vreg_bind(nullptr, HW_EBX);
  PseudoReg *p = vreg_bind(nullptr, HW_EDI);
  PseudoReg *j = vreg_bind(nullptr, HW_ESI);
  IlSymbol *done = sym_new_block_label();
  IlSymbol *walk = sym_new_block_label();
  IlSymbol *floating = sym_new_block_label();
  IlSymbol *extended = sym_new_block_label();
  IlSymbol *general = sym_new_block_label();
  // The caller leaves the descriptor as the immediate of a `test eax, imm32`
  // at the return address.
  mi_append_reg_mem(I_MOV, t, 0, K_BASE_DISP, nullptr, base - 4, frame)->size = 4;
  mi_append_reg_mem(I_MOV, t, 0, K_BASE, nullptr, 0, t)->size = 4;
  t->flags |= VREG_BYTE_ONLY;
  mi_append_vreg_const(I_CMP, 0xA9, nullptr, t)->size = 1;
  jump(I_JNE, done);
  mi_append_vreg_vreg(I_XOR, t, t)->size = 1;
  mi_append_reg_mem(I_LEA, p, 0, K_BASE_DISP, nullptr, base, frame)->size = 4;
  mi_append_vreg_const(I_MOV, 0, nullptr, j);
  // Two bits a doubleword from the top: 00 skip it, 01 the next general
  // register, 10 an 8-byte floating value, 11 a 10-byte one in 16 bytes.
  label(walk);
  mi_append_vreg(I_SHL_1, t);
  jump(I_JB, floating);
  mi_append_vreg_const(I_ADD, 4, nullptr, p);
  mi_append_vreg(I_SHL_1, t);
  jump(I_JB, general);
  jump(I_JE, done);
  jump(I_JMP, walk);
  label(floating);
  mi_append_vreg(I_SHL_1, t);
  jump(I_JB, extended);
  pop_to_edi(8, p);
  mi_append_vreg_const(I_ADD, 8, nullptr, p);
  jump(I_JMP, walk);
  label(extended);
  pop_to_edi(10, p);
  mi_append_vreg_const(I_ADD, 16, nullptr, p);
  jump(I_JMP, walk);
  // The k-th 01 code stores the k-th general register.
  label(general);
  for (int k = 0; k < count; ++k) {
    bool last = k + 1 == count;
    IlSymbol *next = last ? nullptr : sym_new_block_label();
    if (!last) {
      mi_append_vreg_const(I_CMP, k, nullptr, j);
      jump(I_JNE, next);
    }
    at_edi(I_MOV, args[k], -4, 4, p);
    mi_append_vreg(I_INC, j);
    jump(I_JMP, walk);
    if (!last)
      label(next);
  }
  label(done);
  MachInsn *live = mi_append(I_REGASGP);
  int n = 0;
  for (PseudoReg *r : {t, p, j})
    mi_set_extra_vreg(live, r, ++n);
  for (int k = 0; k < count; ++k)
    mi_set_extra_vreg(live, args[k], ++n);
}

void *sel_register_load(IlNode *n) {
  // Only the entry block knows what the registers held when it began.
  ArrivedRegisters *a = arrived();
  // Registers the optimizer keeps for a loop's variables.
  if (PseudoReg *held = sel_loop_register_load(n, a != nullptr))
    return held;
  bool floating = n->data_type == 11;
  if (a == nullptr || !(floating ? floating_register(n->value1) : general_register(n->value1)))
    msg_cannot_generate();
  auto code = static_cast<uint8_t>(n->value1);
  PseudoReg *&r = a->regs[code];
  if (r == nullptr) {
    if (floating)
      msg_cannot_generate(); // no binding list said how many arrived
    if (a->general == nullptr)
      a->general = marker(*a, I_REGASGP);
    r = vreg_bind(nullptr, code);
    mi_set_extra_vreg(a->general, r, ++a->general_count);
  }
  n->result = r;
  return r;
}

void *sel_register_binding(IlNode *s) {
  // At the entry the registers stay where they arrived until the entry
  // stores them, so a list only gives up its uses; a floating list there says
  // how many values the x87 stack holds.
  ArrivedRegisters *a = arrived();
  if (a != nullptr && s->symbol != nullptr)
    receive_floating(*a, s);
  // Elsewhere a list names the registers a loop keeps for its variables.
  if (a == nullptr && s->symbol != nullptr)
    sel_loop_register_binding(s);
  for (IlNode *item = s; item != nullptr && item->opcode == 132;
       item = item->operand_count > 0 ? item->operands[0] : nullptr) {
    if (item->use_count > 0)
      --item->use_count;
    item->symbol = nullptr;
  }
  return nullptr;
}
