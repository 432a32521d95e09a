// Prologue and epilogue: the standard frame, saved registers, and the frame
// offsets of memory operands.
#include "select/prologue.h"

#include "call_alignment.h"
#include "driver/messages.h"
#include "driver/options.h"
#include "driver/timer.h"
#include "entry_hooks.h"
#include "far16_entry.h"
#include "machine/register_assign.h"
#include "select/insn.h"
#include "select/linkage.h"
#include "select/register_use.h"
#include "select/translate.h"
#include "symbols/frame.h"
#include "symbols/symbol.h"

#include <cmath>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

constexpr int16_t kFrstor = 103;
constexpr int16_t kFnsave = 104;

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

// mov reg, [esp + disp] (dest 0) or mov [esp + disp], reg (dest 1).
MachInsn *stack_move(MachInsn *after, uint8_t reg, uint8_t dest, int32_t disp) {
  MachInsn *m = mi_new(after, I_MOV);
  m->kind1 = K_REG;
  m->hw1 = reg;
  m->kind2 = disp == 0 ? K_BASE : K_BASE_DISP;
  m->hw2 = HW_ESP;
  m->mem = mi_new_mem_operand(nullptr, disp);
  m->dest = dest;
  m->size = 4;
  m->flags_b |= MB_FRAME_FINAL;
  return m;
}

// A return that pops 65536 bytes or more: the return address (and for a far
// return its selector) moves to the top of the parameters, esp follows it,
// and a plain return ends the procedure.
void lower_large_pop(MachInsn *ret) {
  int32_t n = ret->imm;
  MachInsn *at = ret->prev;
  for (int32_t word = 0; word < (ret->op == I_RETF ? 8 : 4); word += 4) {
    at = stack_move(at, HW_ECX, 0, word);
    at = stack_move(at, HW_ECX, 1, n + word);
  }
  mi_new_reg_const(at, I_ADD, HW_ESP, n);
  ret->kind1 = K_NONE;
  ret->imm = 0;
}

bool is_return(const MachInsn *m) { return m->op == I_RET || m->op == I_RETF; }

// When optimizing, the returns of a procedure whose epilogue is not cheap
// share one: the one nearest the middle of all returns keeps its epilogue
// behind a label and the others jump there.
void merge_epilogues(int32_t frame, int saved) {
  if (backend_options.opt_level < 2 || (frame < 128 && (saved <= 1 || frame == 0)))
    return;
  std::vector<std::pair<MachInsn *, size_t>> exits;
  size_t position = 0;
  for (MachInsn *m = proc_head; m != nullptr; m = m->next, ++position)
    if (m->op == I_BEGEPIL && m->next != nullptr && is_return(m->next))
      exits.push_back({m, position});
  if (exits.size() < 2)
    return;
  size_t sum = 0;
  for (const auto &e : exits)
    sum += e.second;
  double average = static_cast<double>(sum) / static_cast<double>(exits.size());
  size_t keep = 0;
  for (size_t k = 1; k < exits.size(); ++k)
    if (std::abs(static_cast<double>(exits[k].second) - average) <
        std::abs(static_cast<double>(exits[keep].second) - average))
      keep = k;
  MachInsn *kept = exits[keep].first;
  IlSymbol *label;
  if (kept->prev != nullptr && kept->prev->op == I_LAB) {
    label = static_cast<IlSymbol *>(kept->prev->ref1);
  } else {
    label = sym_new_block_label();
    mi_new(kept->prev, I_LAB)->ref1 = label;
  }
  for (size_t k = 0; k < exits.size(); ++k) {
    if (k == keep)
      continue;
    MachInsn *begin = exits[k].first;
    MachInsn *jump = mi_new(begin, I_JMP);
    jump->kind2 = K_LABEL;
    jump->mem = mi_new_mem_operand(label, 0);
    mi_delete(jump->next); // the return
    mi_delete(begin);
  }
}

bool names_frame_base_as_value(const MachInsn *m) {
  return (m->kind1 == K_REG && m->ref1 == cg_frame_base()) ||
         (m->kind2 == K_REG && m->ref2 == cg_frame_base());
}

// mov r, ebp: a copy of the frame base (the base a decimal program's frame
// items are relative to).
bool copies_frame_base(const MachInsn *m) {
  return m->op == I_MOV && m->dest == 0 && m->kind1 == K_REG && m->ref1 != cg_frame_base() &&
         m->kind2 == K_REG && m->ref2 == cg_frame_base();
}

// Without a frame pointer, a frame reference [ebp + x] becomes [esp + x + d
// - 4], d being the bytes pushed or allocated since the entry (the push of
// ebp included): esp + d - 4 is where ebp would have pointed, and a copy of
// the frame base becomes lea r, [esp + d - 4]. After a return or a jump the
// next label finds the depth of the jumps to it seen so far (a jump over a
// decimal program's words while arguments are pushed), else the depth the
// prologue left.
void address_frame_through_esp() {
  int32_t depth = 0;
  int32_t steady = 0;
  bool known = true;
  bool after_transfer = false;
  const MachInsn *last_push = nullptr;
  std::unordered_map<const IlSymbol *, int32_t> jump_depth;
  for (MachInsn *m = proc_head; m != nullptr; m = m->next) {
    if (m->op == I_PROC)
      depth = 0;
    if (m->op == I_ENDPROL)
      steady = depth;
    if (m->op == I_LAB && after_transfer) {
      auto it = jump_depth.find(static_cast<const IlSymbol *>(m->ref1));
      depth = it != jump_depth.end() ? it->second : steady;
    }
    if ((m->op == I_JMP || (m->op >= I_JA && m->op <= I_JS)) && m->kind2 == K_LABEL &&
        m->mem != nullptr && m->mem->sym != nullptr)
      jump_depth[m->mem->sym] = depth;
    if (copies_frame_base(m) && known) {
      m->op = I_LEA;
      m->kind2 = K_BASE_DISP;
      m->mem = mi_new_mem_operand(nullptr, depth - 4);
      m->ref2 = cg_stack_pointer();
      m->hw2 = HW_ESP;
      m->size = 4;
      m->flags_b |= MB_FRAME_FINAL;
    }
    if (names_frame_base_as_value(m))
      msg_cannot_generate(); // the frame base is needed as a value
    if ((operand_kind_attr[m->kind2] & KA_BASE) && m->ref2 == cg_frame_base()) {
      if (!known)
        msg_cannot_generate();
      if (m->mem == nullptr)
        m->mem = mi_new_mem_operand(nullptr, 0);
      if (m->kind2 == K_BASE || m->kind2 == K_BASE_INDEX || m->kind2 == K_BASE_SCALED)
        m->kind2 = cg_type_successor(m->kind2);
      m->mem->disp += depth - 4;
      m->ref2 = cg_stack_pointer();
      m->hw2 = HW_ESP;
      m->flags_b |= MB_FRAME_FINAL;
    }
    if (!insn_is_pseudo(m->op) || m->op == I_PARMALIGN || m->op == I_PARMCLEANUP) {
      depth += stack_depth_change(m, last_push, known);
      after_transfer = m->op == I_JMP || is_return(m) || m->op == I_JMP_PROC;
    }
    if (m->op == I_PUSH)
      last_push = m;
  }
}

constexpr uint8_t kSelFlat = 18;
constexpr uint8_t kSaveAll = 19;
constexpr int32_t kX87StateBytes = 108;

// The callers of a SaveAll or SelFlat procedure keep values on the x87
// stack across the call. A SaveAll procedure saves the whole x87 state
// (which also empties the stack for its own code) and restores it before
// it returns; a SelFlat one does the same when its code uses the x87 or
// calls out, since its callees expect an empty stack. The save area is a
// frame temporary, taken before the frame's size is read.
IlSymbol *x87_save_area(IlSymbol *proc) {
  if (proc == nullptr || proc->proc() == nullptr)
    return nullptr;
  uint8_t linkage = linkage_of(proc);
  if (linkage != kSaveAll && (linkage != kSelFlat || !mi_register_use(proc_head).x87))
    return nullptr;
  IlSymbol *area = frame_services().sym_new_temporary(proc, 13, kX87StateBytes);
  ProcExt *p = proc->proc();
  p->frame_size = (p->frame_size + 3) & ~3;
  return area;
}

// fnsave or frstor with the save area, whose frame offset is final.
MachInsn *x87_state(MachInsn *after, int16_t op, IlSymbol *area) {
  MachInsn *m = mi_new(after, op);
  m->kind2 = K_BASE_DISP;
  m->mem = mi_new_mem_operand(area, area->offset);
  m->ref2 = cg_frame_base();
  m->hw2 = HW_EBP;
  m->size = 10;
  m->flags_b |= MB_FRAME_FINAL;
  return m;
}

} // namespace

void cg_build_prologue_epilogue(IlSymbol *proc) {
  uint16_t used = ra_used_registers();
  ProcExt *p = proc != nullptr ? proc->proc() : nullptr;
  IlSymbol *save_area = x87_save_area(proc);
  int32_t frame = p != nullptr ? p->frame_size : 0;
  fold_frame_offsets(proc_head);
  int saved_count = 0;
  for (uint8_t r : kSaved)
    saved_count += (used & (1u << (r - 1))) ? 1 : 0;
  align_argument_areas(proc, frame, saved_count);
  // Register assignment gave ebp out: the frame is addressed through esp.
  bool frameless = (used & (1u << (HW_EBP - 1))) != 0;
  merge_epilogues(frame, saved_count);
  for (MachInsn *m = proc_head; m != nullptr; m = m->next) {
    if (m->op == I_PROC) {
      // The hook sees the 16-bit stack; the thunk prologue runs before the
      // frame is set up.
      MachInsn *at = cg_profile_hook(cg_far16_mask_stack(m, proc), proc);
      at = cg_thunk_prolog(cg_far16_entry(at, proc), proc);
      at = mi_new_reg(at, I_PUSH, HW_EBP);
      if (!frameless)
        at = mi_new_reg_reg(at, I_MOV, HW_EBP, HW_ESP);
      if (frame == 4 && backend_options.unit_opt_08000000)
        at = mi_new_reg(at, I_PUSH, HW_EBP); // small code: one byte instead of three
      else if (frame > 0)
        at = mi_new_reg_const(at, I_SUB, HW_ESP, frame);
      for (uint8_t r : kSaved)
        if (used & (1u << (r - 1)))
          at = mi_new_reg(at, I_PUSH, r);
      if (save_area != nullptr)
        at = x87_state(at, kFnsave, save_area);
      at = mi_new(at, I_ENDPROL);
      m = at;
    } else if (m->op == I_BEGEPIL) {
      MachInsn *at = m;
      if (save_area != nullptr)
        at = x87_state(at, kFrstor, save_area);
      int32_t saved = 0;
      for (uint8_t r : kSaved)
        if (used & (1u << (r - 1)))
          saved += 4;
      if (sel_stack_allocated && saved != 0) {
        // esp moved at run time: point it at the saved registers again.
        at = mi_new(at, I_LEA);
        at->kind1 = K_REG;
        at->hw1 = HW_ESP;
        at->kind2 = K_BASE_DISP;
        at->hw2 = HW_EBP;
        at->mem = mi_new_mem_operand(nullptr, -(frame + saved));
        at->flags_b |= MB_FRAME_FINAL;
      }
      for (int i = 2; i >= 0; --i)
        if (used & (1u << (kSaved[i] - 1)))
          at = mi_new_reg(at, I_POP, kSaved[i]);
      if (frameless && frame > 0)
        at = mi_new_reg_const(at, I_ADD, HW_ESP, frame);
      if ((frame > 0 || sel_stack_allocated) && !frameless)
        at = mi_new(at, I_LEAVE);
      else
        at = mi_new_reg(at, I_POP, HW_EBP);
      if (cg_proc_has_thunk_prolog(proc))
        at = mi_new_reg(at, I_POP, HW_ECX); // the word the thunk prologue left
      m = at;
    } else if (is_return(m) && m->kind1 == K_IMM && static_cast<uint32_t>(m->imm) >= 65536) {
      lower_large_pop(m);
    }
  }
  if (frameless)
    address_frame_through_esp();
  call_alignment_reset();
}
