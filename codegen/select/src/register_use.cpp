// The registers a procedure's code changes.
#include "select/register_use.h"

#include "select/insn.h"
#include "select/linkage.h"

#include <algorithm>

namespace {

void note(ProcRegisterUse &u, uint8_t hw) {
  uint8_t code = hw != 0 ? hw_full(hw) : 0;
  if (code >= 1 && code <= 6)
    u.gp_changed = static_cast<uint8_t>(u.gp_changed | (1u << (code - 1)));
}

const IlSymbol *direct_callee(const MachInsn *m) {
  return m->kind2 == K_LABEL && m->mem != nullptr ? m->mem->sym : nullptr;
}

} // namespace

uint8_t mi_call_destroys(const MachInsn *call) {
  constexpr uint8_t kScratch = 1u << (HW_EAX - 1) | 1u << (HW_ECX - 1) | 1u << (HW_EDX - 1);
  const IlSymbol *callee = insn_is_call(call->op) ? direct_callee(call) : nullptr;
  const ProcExt *p = callee != nullptr ? callee->proc() : nullptr;
  if (p == nullptr || p->call_info == nullptr || !(p->call_info->bytes[0] & 0x02))
    return kScratch;
  // A public procedure kept once in its section's group may be another
  // unit's copy at run time, compiled otherwise.
  if (callee->storage_class == 10 && (callee->flags & SYM_COMMUNAL))
    return kScratch;
  uint8_t destroyed = 0;
  for (uint8_t hw : {HW_EAX, HW_ECX, HW_EDX})
    if (p->call_info->bytes[2 + hw - 1] == 0)
      destroyed = static_cast<uint8_t>(destroyed | 1u << (hw - 1));
  return destroyed;
}

uint8_t mi_call_x87_kept(const MachInsn *call) {
  const IlSymbol *callee = insn_is_call(call->op) ? direct_callee(call) : nullptr;
  if (callee == nullptr)
    return 0;
  const ProcExt *p = callee->proc();
  uint8_t linkage = static_cast<uint8_t>(std::min<uint32_t>(linkage_info(callee).extra_word, 8));
  if (p == nullptr || p->call_info == nullptr)
    return linkage;
  // What a procedure of the unit showed once emitted holds for this copy only.
  if ((p->call_info->bytes[0] & 0x02) && callee->storage_class == 10 &&
      (callee->flags & SYM_COMMUNAL))
    return linkage;
  return std::min<uint8_t>(p->call_info->bytes[9], 8);
}

ProcRegisterUse mi_register_use(const MachInsn *first) {
  ProcRegisterUse u;
  for (const MachInsn *m = first; m != nullptr; m = m->next) {
    if (insn_is_pseudo(m->op))
      continue;
    const InsnInfo &info = insn_table[m->op];
    if (info.flags & 0x40)
      u.x87 = true;
    if (insn_is_call(m->op)) {
      u.calls = true;
      const IlSymbol *callee = direct_callee(m);
      // A callee known by name changes what its linkage does not keep; any
      // other callee may change everything.
      for (int i = 0; i < 6; ++i)
        if (callee == nullptr || !linkage_info(callee).preserved[i])
          note(u, static_cast<uint8_t>(i + 1));
      u.x87 = true;
      continue;
    }
    // Any register named by the instruction counts as changed: reading one
    // only would be harmless, but the operand forms do not say which.
    if (m->kind1 == K_REG)
      note(u, m->hw1);
    if (m->kind2 == K_REG || (operand_kind_attr[m->kind2] & KA_BASE))
      note(u, m->hw2);
    if (operand_kind_attr[m->kind2] & KA_INDEX)
      note(u, m->hw_index);
    for (int code = 1; code <= 6; ++code)
      if (info.implicit_regs & (3u << (2 * code - 2)))
        note(u, static_cast<uint8_t>(code));
  }
  return u;
}
