// Prologue and epilogue: the standard frame, saved registers, and the frame
// offsets of memory operands.
#include "select/prologue.h"

#include "driver/timer.h"
#include "machine/register_assign.h"
#include "select/insn.h"
#include "symbols/symbol.h"

namespace {

// Callee-saved registers in push order.
constexpr uint8_t kSaved[3] = {HW_EBX, HW_ESI, HW_EDI};

void fold_frame_offsets(MachInsn *first) {
  for (MachInsn *m = first; m != nullptr; m = m->next) {
    if (m->mem == nullptr || (m->flags_b & MB_FRAME_FINAL) || m->mem->sym == nullptr)
      continue;
    IlSymbol *s = m->mem->sym;
    if ((s->storage_class == 1 || s->storage_class == 2) && m->hw2 == HW_EBP) {
      m->mem->disp += s->offset;
      m->flags_b |= MB_FRAME_FINAL;
    }
  }
}

} // namespace

void cg_build_prologue_epilogue(IlSymbol *proc) {
  uint16_t used = ra_used_registers();
  ProcExt *p = proc != nullptr ? proc->proc() : nullptr;
  int32_t frame = p != nullptr ? p->frame_size : 0;
  fold_frame_offsets(proc_head);
  for (MachInsn *m = proc_head; m != nullptr; m = m->next) {
    if (m->op == I_PROC) {
      MachInsn *at = mi_new_reg(m, I_PUSH, HW_EBP);
      at = mi_new_reg_reg(at, I_MOV, HW_EBP, HW_ESP);
      if (frame > 0)
        at = mi_new_reg_const(at, I_SUB, HW_ESP, frame);
      for (uint8_t r : kSaved)
        if (used & (1u << (r - 1)))
          at = mi_new_reg(at, I_PUSH, r);
      at = mi_new(at, I_ENDPROL);
      m = at;
    } else if (m->op == I_BEGEPIL) {
      MachInsn *at = m;
      for (int i = 2; i >= 0; --i)
        if (used & (1u << (kSaved[i] - 1)))
          at = mi_new_reg(at, I_POP, kSaved[i]);
      if (frame > 0)
        at = mi_new(at, I_LEAVE);
      else
        at = mi_new_reg(at, I_POP, HW_EBP);
      m = at;
    }
  }
}
