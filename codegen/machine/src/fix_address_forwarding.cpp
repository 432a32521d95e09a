// Fix Instructions: an address formed by lea and only used as an address
// is formed in the instructions that use it.
#include "fix_rules.h"
#include "insn_refs.h"

#include "driver/options.h"

#include <vector>

using namespace mref;

namespace fixrules {

namespace {

bool has_symbol_part(uint8_t kind) { return operand_kind_attr[kind] & KA_SYMBOL; }
bool has_constant_part(uint8_t kind) { return operand_kind_attr[kind] & (KA_SYMBOL | KA_NUMBER); }
bool dead_after(const MachInsn *o, const PseudoReg *r) { return r->uses_left == refs(o, r); }

// How many uses may take the address: more would make the code longer than
// the register it saves.
int use_limit(const MachInsn *o) {
  bool small = backend_options.unit_opt_08000000;
  if (has_symbol_part(o->kind2))
    return small ? 2 : 6;
  if (operand_kind_attr[o->kind2] & KA_NUMBER)
    return small ? 3 : 9;
  return small ? 4 : 12;
}

struct Address {
  PseudoReg *r, *base, *index;
  uint8_t scale;
};

// The frame item M names: its offset is added to every access through the
// frame base after layout, so the uses must keep the name.
const IlSymbol *frame_item(const MachInsn *o, const Address &a) {
  bool frame_base = a.base != nullptr && (a.base->flags & VREG_FIXED);
  return frame_base && !has_symbol_part(o->kind2) ? o->mem->sym : nullptr;
}

// Whether p's one reference of r is an address that can take o's in its place.
bool rewritable(const MachInsn *p, const MachInsn *o, const Address &a) {
  if (insn_is_pseudo(p->op) || !is_memory(p->kind2) || p->extra != nullptr)
    return false;
  if (const IlSymbol *item = frame_item(o, a))
    if (has_symbol_part(p->kind2) || (p->mem->sym != nullptr && p->mem->sym != item))
      return false;
  if (has_symbol_part(p->kind2) && has_symbol_part(o->kind2))
    return false;
  bool constant_operand = (p->kind1 == K_IMM && p->imm != 0) || p->kind1 == K_SYMADDR;
  if (constant_operand && has_constant_part(o->kind2))
    return false;
  bool base_is_r = has_base(p->kind2) && p->ref2 == a.r;
  bool index_is_r = has_index(p->kind2) && p->index == a.r;
  if (a.index != nullptr)
    return base_is_r && !has_index(p->kind2);
  if (a.base == nullptr)
    return false;
  if (base_is_r)
    return true;
  return index_is_r && !has_symbol_part(o->kind2);
}

// The result keeps no stack or frame register as an index: esp cannot be
// one, and the frame base is kept as the base.
bool index_placeable(const MachInsn *p, const Address &a) {
  bool index_is_r = has_index(p->kind2) && p->index == a.r;
  PseudoReg *index = index_is_r ? a.base : (has_index(p->kind2) ? p->index : a.index);
  if (index == nullptr || !(index->flags & VREG_FIXED))
    return true;
  uint8_t scale = index_is_r ? p->scale : (has_index(p->kind2) ? p->scale : a.scale);
  PseudoReg *base = has_base(p->kind2) ? (p->ref2 == a.r ? a.base : p->ref2) : nullptr;
  return scale <= 1 && (base == nullptr || !(base->flags & VREG_FIXED));
}

void move_ref(PseudoReg *from, PseudoReg *to) {
  --from->uses;
  --from->uses_left;
  if (to != nullptr) {
    ++to->uses;
    ++to->uses_left;
  }
}

void rewrite(MachInsn *p, const MachInsn *o, const Address &a) {
  IlSymbol *s = has_symbol_part(o->kind2)   ? o->mem->sym
                : has_symbol_part(p->kind2) ? p->mem->sym
                                            : nullptr;
  IlSymbol *name = s != nullptr ? s : (p->mem->sym != nullptr ? p->mem->sym : o->mem->sym);
  if (frame_item(o, a) != nullptr)
    name = o->mem->sym;
  int32_t md = has_constant_part(o->kind2) ? o->mem->disp : 0;
  int32_t pd = has_constant_part(p->kind2) ? p->mem->disp : 0;
  bool index_is_r = has_index(p->kind2) && p->index == a.r;
  if (index_is_r && p->scale > 1)
    md = static_cast<int32_t>(static_cast<uint32_t>(md) * p->scale);
  int32_t disp = static_cast<int32_t>(static_cast<uint32_t>(md) + static_cast<uint32_t>(pd));
  uint8_t family = p->kind2;
  if (index_is_r) {
    p->index = a.base;
    move_ref(a.r, a.base);
  } else if (!has_index(p->kind2)) {
    p->ref2 = a.base;
    move_ref(a.r, a.base);
    if (a.index != nullptr) {
      p->index = a.index;
      p->scale = a.scale;
      ++a.index->uses;
      ++a.index->uses_left;
    }
    family = o->kind2;
  } else {
    p->ref2 = a.base;
    move_ref(a.r, a.base);
  }
  ListCell *alias = p->mem->alias;
  p->mem = mi_new_mem_operand(name, disp);
  p->mem->alias = alias;
  p->kind2 = memory_form(family, s != nullptr, disp != 0);
  // A frame-base or stack index is kept as the base.
  if (has_index(p->kind2) && p->index != nullptr && (p->index->flags & VREG_FIXED)) {
    if (has_base(p->kind2)) {
      std::swap(p->ref2, p->index);
    } else {
      p->ref2 = p->index;
      p->index = nullptr;
      p->scale = 0;
      p->kind2 = s != nullptr ? K_BASE_SYM : disp != 0 ? K_BASE_DISP : K_BASE;
    }
  }
}

} // namespace

bool forward_address(MachInsn *o) {
  Address a{first_reg(o), nullptr, nullptr, 1};
  if (o->dest != 0 || a.r == nullptr || (a.r->flags & VREG_FIXED) || a.r->cls != 0 ||
      a.r->uses_left < 2 || !is_memory(o->kind2) || o->extra != nullptr || o->segment != 0)
    return false;
  a.base = has_base(o->kind2) ? o->ref2 : nullptr;
  a.index = has_index(o->kind2) ? o->index : nullptr;
  a.scale = o->scale == 0 ? 1 : o->scale;
  if (a.base != nullptr && a.index != nullptr && dead_after(o, a.base) && dead_after(o, a.index))
    return false;
  bool guard =
      backend_options.unit_opt_00000080 && a.base != nullptr && (a.base->flags & VREG_FIXED);
  int n = a.r->uses_left - (a.base == a.r) - (a.index == a.r);
  int limit = use_limit(o);
  std::vector<MachInsn *> users;
  for (MachInsn *p = next_in_block(o); n > 1; p = next_in_block(p)) {
    if (p == nullptr || is_label(p) || jumps_to_local_label(p) || writes_vreg(p, a.r) ||
        (a.base != nullptr && writes_vreg(p, a.base)) ||
        (a.index != nullptr && writes_vreg(p, a.index)))
      return false;
    int k = refs(p, a.r);
    if (k == 0)
      continue;
    if (k != 1 || !rewritable(p, o, a) || !index_placeable(p, a))
      return false;
    // With a separate stack segment the segment of the access could change
    // (no value is known to address the stack segment).
    if (guard)
      return false;
    if (static_cast<int>(users.size()) + 1 > limit)
      return false;
    users.push_back(p);
    n -= k;
  }
  for (MachInsn *p : users)
    rewrite(p, o, a);
  for (PseudoReg *x : {a.base, a.index, a.r})
    if (x != nullptr) {
      --x->uses;
      --x->uses_left;
    }
  mi_delete(o);
  return true;
}

} // namespace fixrules
