// Procedures entered from 16-bit code: the 16:16 stack is aligned, the
// 16-bit parameters are copied in the 32-bit layout, ds and es get the flat
// selector, and ss:sp converted to a flat address becomes esp.
#include "far16_entry.h"

#include "convert_segmented.h"
#include "select/insn.h"
#include "select/linkage.h"
#include "symbols/symbol.h"

#include <algorithm>
#include <vector>

namespace {

constexpr uint8_t kPascal16 = 8;
constexpr uint8_t kCdecl16 = 7;
constexpr uint32_t kThunkPrologue = 0x100;
constexpr int16_t kLss = 172;

// One load from the 16-bit frame, pushed as a doubleword.
struct CopyLoad {
  int32_t disp; // from ebp
  bool word;    // a 2-byte load
};

struct CopyPlan {
  std::vector<CopyLoad> loads;
  int32_t ret_pop = 0;
};

std::vector<const IlSymbol *> parameters_by_descending_offset(const ProcExt *p) {
  std::vector<const IlSymbol *> params;
  for (const IlSymbol *s = p->first_param; s != nullptr;) {
    params.push_back(s);
    const ParamExt *x = s->param();
    s = x != nullptr ? x->next_param : nullptr;
  }
  std::stable_sort(params.begin(), params.end(),
                   [](const IlSymbol *a, const IlSymbol *b) { return a->offset > b->offset; });
  return params;
}

void load_dwords(CopyPlan &plan, int32_t base, int32_t size) {
  for (int32_t k = size - 4; k >= 0; k -= 4)
    plan.loads.push_back({base + k, false});
}

CopyPlan copy_plan(const IlSymbol *proc) {
  CopyPlan plan;
  const ProcExt *p = proc->proc();
  if (p == nullptr)
    return plan;
  std::vector<const IlSymbol *> params = parameters_by_descending_offset(p);
  int32_t e;
  if (p->linkage == kPascal16) {
    e = 16;
    if (proc->type_desc != nullptr && proc->type_desc->data_type == 11) {
      plan.loads.push_back({16, false}); // the hidden result address
      e = 18;
    }
    for (const IlSymbol *s : params) {
      if (s->size < 4) {
        plan.loads.push_back({e, true});
        e += 2;
      } else {
        load_dwords(plan, e, s->size);
        e += s->size;
      }
    }
    plan.ret_pop = e - 16;
    return plan;
  }
  e = (proc_flag_word(p) & kThunkPrologue) ? 4 : 8;
  // Words are packed in the 16-bit frame where the flat one rounds to 4.
  if (p->linkage == kCdecl16)
    for (size_t i = 1; i < params.size(); ++i)
      if (params[i]->size % 4 != 0)
        e -= 2;
  for (size_t i = 0; i < params.size(); ++i) {
    const IlSymbol *s = params[i];
    if (i > 0 && (s->size < 4 || s->size % 4 != 0))
      e += 2;
    if (s->size < 4)
      plan.loads.push_back({e + s->offset, true});
    else
      load_dwords(plan, e + s->offset, s->size);
  }
  return plan;
}

MachInsn *tag(MachInsn *m, uint8_t size) {
  m->flags_b |= MB_FRAME_FINAL; // 16-bit entry code: its frame references are final
  m->size = size;
  return m;
}

MachInsn *push_segment(MachInsn *after, uint8_t segment) {
  MachInsn *m = tag(mi_new_reg(after, I_PUSH, segment), 2);
  m->flags_b |= MB_NO_SIZE_PREFIX;
  return m;
}

// mov reg, [base + disp].
MachInsn *load(MachInsn *after, uint8_t reg, uint8_t base, int32_t disp) {
  MachInsn *m = mi_new(after, I_MOV);
  m->kind1 = K_REG;
  m->hw1 = reg;
  m->kind2 = disp == 0 ? K_BASE : K_BASE_DISP;
  m->hw2 = base;
  m->mem = mi_new_mem_operand(nullptr, disp);
  return tag(m, hw_class(reg) == 1 ? 2 : 4);
}

MachInsn *jump(MachInsn *after, int16_t op, IlSymbol *label) {
  MachInsn *m = mi_new(after, op);
  m->kind2 = K_LABEL;
  m->mem = mi_new_mem_operand(label, 0);
  m->flags_b |= MB_SHORT;
  return tag(m, 4);
}

MachInsn *call(MachInsn *after, IlSymbol *routine) {
  MachInsn *m = mi_new(after, I_CALL);
  m->kind2 = K_LABEL;
  m->mem = mi_new_mem_operand(routine, 0);
  return tag(m, 4);
}

} // namespace

int32_t cg_far16_ret_pop(const IlSymbol *proc) { return copy_plan(proc).ret_pop; }

MachInsn *cg_far16_mask_stack(MachInsn *after, IlSymbol *proc) {
  if (!(linkage_info(proc).flags & LK_FAR_RETURN))
    return after;
  return tag(mi_new_reg_const(after, I_AND, HW_ESP, 0xffff), 4);
}

MachInsn *cg_far16_entry(MachInsn *after, IlSymbol *proc) {
  if (!(linkage_info(proc).flags & LK_FAR_RETURN))
    return after;
  constexpr uint8_t kAx = HW_AX, kBp = HW_AX + 6, kSp = HW_AX + 7;
  MachInsn *at = tag(mi_new_reg(after, I_PUSH, HW_EBP), 4);
  at = push_segment(at, HW_DS);
  at = push_segment(at, HW_ES);
  at = tag(mi_new_reg_reg(at, I_MOV, HW_EBP, HW_ESP), 4);
  // A 16-bit stack may be 2 modulo 4: align it.
  IlSymbol *aligned = sym_new_block_label();
  at = tag(mi_new_reg_const(at, I_TEST, HW_ESP, 2), 4);
  at = jump(at, I_JE, aligned);
  at = tag(mi_new_reg_const(at, I_SUB, kSp, 2), 2);
  at = mi_new(at, I_LAB);
  at->ref1 = aligned;
  for (const CopyLoad &l : copy_plan(proc).loads) {
    at = load(at, l.word ? kAx : uint8_t{HW_EAX}, HW_EBP, l.disp);
    at = tag(mi_new_reg(at, I_PUSH, HW_EAX), 4);
  }
  at = tag(mi_new_const(at, I_DB, 0x66), 1); // the next push is 16-bit
  at = push_segment(at, HW_SS);
  at = tag(mi_new_reg(at, I_PUSH, kBp), 2);
  // The flat selector: the object writer supplies the value.
  at = tag(mi_new_reg_const(at, I_MOV, kBp, 0), 2);
  at->kind1 = K_SYMADDR;
  at->ref1 = nullptr;
  at = tag(mi_new_reg_reg(at, I_MOV, HW_DS, kBp), 2);
  at = tag(mi_new_reg_reg(at, I_MOV, HW_ES, kBp), 2);
  // eax = ss:sp, then its flat address.
  at = tag(mi_new_reg_reg(at, I_MOV, kAx, HW_SS), 2);
  at = tag(mi_new_reg_const(at, I_SHL, HW_EAX, 16), 4);
  at = tag(mi_new_reg_reg(at, I_MOV, kAx, kSp), 2);
  at = call(at, sel_sel_to_flat_routine());
  // ss = the flat selector in bp, esp = the flat address.
  at = tag(mi_new_reg(at, I_PUSH, HW_EBP), 4);
  at = tag(mi_new_reg(at, I_PUSH, HW_EAX), 4);
  MachInsn *lss = mi_new(at, kLss);
  lss->kind1 = K_REG;
  lss->hw1 = HW_ESP;
  lss->kind2 = K_BASE;
  lss->hw2 = HW_ESP;
  lss->mem = mi_new_mem_operand(nullptr, 0);
  return tag(lss, 4);
}
