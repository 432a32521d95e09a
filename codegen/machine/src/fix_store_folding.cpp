// Fix Instructions: a register stored back to the memory it was computed
// from becomes an operation on the memory itself.
#include "fix_rules.h"
#include "insn_refs.h"

#include "symbols/symbol.h"

#include <initializer_list>

using namespace mref;

namespace fixrules {

namespace {

constexpr uint32_t kCommutative = 0x10;
constexpr uint32_t kOneOperandMemory = 0x100;
constexpr uint32_t kWrittenMayBeMemory = 0x1000;
constexpr uint32_t kThirdOperand = 0x8;
constexpr uint32_t kShift = 0x800000;
constexpr uint32_t kWritesOperand = 0x100000;
constexpr uint8_t kBlockingSegments = 0xC8;

uint32_t flags_of(const MachInsn *m) { return insn_table[m->op].flags; }

// An operation on r that may take memory in r's place.
bool operates_in_memory(const MachInsn *a) {
  uint32_t f = flags_of(a);
  if (!(f & kWritesOperand) || !(f & (kWrittenMayBeMemory | kOneOperandMemory)))
    return false;
  return !(f & kThirdOperand) || (a->imm2 == 0 && !(f & kShift));
}

// The store `mov [m], r` both rules start from.
struct Store {
  PseudoReg *r = nullptr;
  PseudoReg *base = nullptr;
  PseudoReg *index = nullptr;
};

bool store_shape(const MachInsn *o, Store &st) {
  st.r = first_reg(o);
  if (o->dest != 1 || st.r == nullptr || !is_memory(o->kind2) || (st.r->flags & VREG_FIXED) ||
      o->extra != nullptr || st.r->uses_left != refs(o, st.r) || !symbol_allows_folding(o))
    return false;
  st.base = has_base(o->kind2) ? o->ref2 : nullptr;
  st.index = has_index(o->kind2) ? o->index : nullptr;
  return st.base != st.r && st.index != st.r;
}

// An instruction between the operation and the store that keeps the store
// from moving up: it changes the address or may touch the stored memory.
bool blocks_store(const MachInsn *p, const MachInsn *o, const Store &st) {
  return (st.base != nullptr && writes_vreg(p, st.base)) ||
         (st.index != nullptr && writes_vreg(p, st.index)) || may_overlap(p, o);
}

bool after_fence_blocks(const MachInsn *p) { return is_memory(p->kind2) || p->kind1 == K_ABS; }

// The first operand of `to` takes what `from` has as second operand (a
// register or nothing).
bool second_into_first(const MachInsn *from, MachInsn *to) {
  if (from->kind2 == K_NONE) {
    to->kind1 = K_NONE;
    return true;
  }
  if (from->kind2 != K_REG)
    return false;
  to->kind1 = K_REG;
  to->ref1 = from->ref2;
  return true;
}

// Nothing between b and a changes what b reads (its registers or memory).
bool source_stable(const MachInsn *b, const MachInsn *a, const PseudoReg *r) {
  for (const MachInsn *m = next_in_block(b); m != nullptr && m != a; m = next_in_block(m)) {
    bool changed = false;
    for_each_ref(b, [&](PseudoReg *x) { changed |= x != r && writes_vreg(m, x); });
    if (changed || (is_memory(b->kind2) && writes_memory(m) && may_overlap(m, b)))
      return false;
  }
  return true;
}

void drop_store_refs(const Store &st, int r_uses, int r_left) {
  st.r->uses -= r_uses;
  st.r->uses_left -= r_left;
  for (PseudoReg *x : {st.base, st.index})
    if (x != nullptr) {
      --x->uses;
      --x->uses_left;
    }
}

} // namespace

bool fold_load_op_store(MachInsn *o) {
  Store st;
  if (!store_shape(o, st) || st.r->uses != 3)
    return false;
  MachInsn *a = nullptr, *b = nullptr;
  bool a_match = false, b_match = false, fence = false;
  for (MachInsn *p = prev_in_block(o); p != nullptr; p = prev_in_block(p)) {
    if (is_label(p) || insn_is_jump(p->op))
      return false;
    int k = refs(p, st.r);
    if (k == 0) {
      if (!a_match && !b_match && blocks_store(p, o, st))
        return false;
      if (fence && after_fence_blocks(p))
        return false;
      fence |= p->op == I_FENCE;
      continue;
    }
    if (k != 1 || p->size != o->size || p->extra != nullptr)
      return false;
    if (a == nullptr) {
      a = p;
      if (written_reg(a) != st.r || !operates_in_memory(a))
        return false;
      a_match = is_memory(a->kind2) && same_second_operand(a, o);
      continue;
    }
    b = p;
    if (b->op != I_MOV || written_reg(b) != st.r)
      return false;
    b_match = is_memory(b->kind2) && same_second_operand(b, o);
    break;
  }
  if (b == nullptr || (!a_match && !b_match) || ((b->segment | o->segment) & kBlockingSegments))
    return false;
  bool commutative = flags_of(a) & kCommutative;
  if (!b_match && !commutative)
    return false;
  if (is_memory(a->kind2) && is_memory(b->kind2)) {
    if (b_match) {
      // mov r, [m]; op r, [n]; mov [m], r -> mov r, [n]; op [m], r
      if (!source_stable(b, a, st.r))
        return false;
      if (prev_in_block(a) != b) {
        mi_unlink(b);
        mi_link_after(b, prev_in_block(a));
      }
      copy_second_operand(a, b);
    }
    a->dest = 1;
    copy_second_operand(o, a);
    drop_store_refs(st, 1, 1);
    mi_delete(o);
    return true;
  }
  if (b_match) {
    // mov r, [m]; op r, x; mov [m], r -> op [m], x
    if (a->dest == 0 && first_reg(a) == st.r && !second_into_first(a, a))
      return false;
  } else {
    // mov r, x; op r, [m]; mov [m], r -> op [m], x
    if (!source_stable(b, a, st.r))
      return false;
    if (b->dest == 0 && first_reg(b) == st.r) {
      if (!second_into_first(b, a))
        return false;
    } else {
      a->kind1 = b->kind1;
      a->imm = b->imm;
      a->ref1 = b->ref1;
    }
  }
  a->dest = 1;
  copy_second_operand(o, a);
  a->size = class_size(st.r->cls);
  drop_store_refs(st, 3, 1);
  mi_delete(b);
  mi_delete(o);
  return true;
}

bool fold_op_store(MachInsn *o) {
  Store st;
  if (!store_shape(o, st) || st.r->uses < 2 || (o->segment & kBlockingSegments))
    return false;
  MachInsn *p = prev_in_block(o);
  bool fence = false;
  for (; p != nullptr; p = prev_in_block(p)) {
    if (is_label(p) || insn_is_jump(p->op))
      return false;
    if (refs(p, st.r) != 0)
      break;
    if (blocks_store(p, o, st) || (fence && after_fence_blocks(p)))
      return false;
    fence |= p->op == I_FENCE;
  }
  if (p == nullptr || p->dest != 0 || first_reg(p) != st.r || p->size != o->size ||
      refs(p, st.r) != 1 || !is_memory(p->kind2) || !same_second_operand(p, o) ||
      p->extra != nullptr)
    return false;
  uint32_t f = flags_of(p);
  if (!(f & kWrittenMayBeMemory) || !(f & kWritesOperand) ||
      ((f & kThirdOperand) && (p->imm2 != 0 || (f & kShift))))
    return false;
  if (p->op == I_MOV) {
    // The store writes back what was loaded.
    st.r->uses -= 2;
    st.r->uses_left -= 1;
    for (PseudoReg *x : {st.base, st.index})
      if (x != nullptr) {
        x->uses -= 2;
        --x->uses_left;
      }
    mi_delete(p);
    mi_delete(o);
    return true;
  }
  if (!(f & kCommutative))
    return false;
  p->dest = 1;
  copy_second_operand(o, p);
  drop_store_refs(st, 1, 1);
  mi_delete(o);
  return true;
}

} // namespace fixrules
