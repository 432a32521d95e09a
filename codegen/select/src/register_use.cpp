// The registers a procedure's code changes.
#include "select/register_use.h"

#include "select/insn.h"
#include "select/linkage.h"

namespace {

void note(ProcRegisterUse &u, uint8_t hw) {
  uint8_t code = hw != 0 ? hw_full(hw) : 0;
  if (code >= 1 && code <= 6)
    u.gp_changed = static_cast<uint8_t>(u.gp_changed | (1u << (code - 1)));
}

} // namespace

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
      const IlSymbol *callee = m->kind2 == K_LABEL && m->mem != nullptr ? m->mem->sym : nullptr;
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
