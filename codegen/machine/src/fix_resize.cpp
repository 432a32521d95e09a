// Fix Instructions: register resizes (regrsz) folded into the load before
// them, or served by the source register itself.
#include "fix_rules.h"
#include "insn_refs.h"

using namespace mref;

namespace {

constexpr int32_t kResizeSigned = 0x08;

bool is_resize(const MachInsn *m) {
  return m->op == kRegrsz && m->kind1 == K_REG && m->kind2 == K_BASE_DISP && m->mem != nullptr &&
         m->ref1 != nullptr && m->ref2 != nullptr;
}

// The class d has after o: the code of the next resize of d, else its own.
uint8_t target_class(const MachInsn *o, const PseudoReg *d) {
  for (const MachInsn *m = next_in_block(o); m != nullptr; m = next_in_block(m))
    if (is_resize(m) && m->ref2 == d)
      return static_cast<uint8_t>(m->mem->disp & 3);
  return d->cls;
}

// mov d, m; regrsz d, d (widening) -> movsx/movzx d, m.
bool widen_load(MachInsn *o, PseudoReg *d, uint8_t k, uint8_t t) {
  MachInsn *p = prev_in_block(o);
  if (p == nullptr || p->op != I_MOV || p->dest != 0 || p->kind1 != K_REG || p->ref1 != d ||
      !is_memory(p->kind2))
    return false;
  if (fixrules::class_size(k) >= fixrules::class_size(t) || refs(p, d) != 1 ||
      d->uses - d->uses_left != 1)
    return false;
  p->op = (o->mem->disp & kResizeSigned) ? I_MOVSX : I_MOVZX;
  p->size = fixrules::class_size(k);
  d->uses -= 2;
  d->uses_left -= 2;
  mi_delete(o);
  return true;
}

// regrsz d, s narrowing into a new register d: the uses of d read s, which
// changes class around them.
void narrow_in_place(MachInsn *o, PseudoReg *d, PseudoReg *s) {
  if (s->uses_left <= 1 || d->uses_left <= 1)
    return;
  if (((d->flags | s->flags) & VREG_FIXED) || d->cls > 2 || s->cls > 2)
    return;
  // s must be able to take the register d is bound to.
  if ((d->bound_reg != 0 && d->bound_reg != s->bound_reg) ||
      (d->pref_reg != 0 && d->pref_reg != s->pref_reg))
    return;
  MachInsn *last = o;
  for (int32_t n = d->uses_left; n > 1;) {
    last = next_in_block(last);
    if (last == nullptr || is_label(last) || insn_is_jump(last->op) || insn_is_call(last->op) ||
        refs(last, s) != 0 || writes_vreg(last, d))
      return;
    // Extra slots are not renamed below.
    if (last->extra != nullptr && refs(last, d) != 0)
      return;
    n -= refs(last, d);
  }
  MachInsn *back = mi_new(last, kRegrsz);
  back->dest = 0;
  back->kind1 = K_REG;
  back->ref1 = s;
  back->kind2 = K_BASE_DISP;
  back->ref2 = s;
  back->mem = mi_new_mem_operand(nullptr, d->cls);
  s->uses += 2;
  s->uses_left += 2;
  for (MachInsn *m = last; m != o; m = prev_in_block(m))
    fixrules::replace_reg(m, d, s);
  o->ref1 = s;
  --d->uses;
  --d->uses_left;
  ++s->uses;
  ++s->uses_left;
  if (fixrules::class_size(o->mem->disp & 3) == fixrules::class_size(s->cls))
    o->mem->disp &= ~kResizeSigned;
}

} // namespace

namespace fixrules {

bool simplify_resize(MachInsn *o) {
  if (!is_resize(o))
    return false;
  PseudoReg *d = static_cast<PseudoReg *>(o->ref1);
  PseudoReg *s = o->ref2;
  uint8_t k = static_cast<uint8_t>(o->mem->disp & 3);
  uint8_t t = target_class(o, d);
  if (k > 2 || t > 2)
    return false;
  if (d == s)
    return widen_load(o, d, k, t);
  if (class_size(t) <= class_size(k))
    narrow_in_place(o, d, s);
  return false;
}

} // namespace fixrules
