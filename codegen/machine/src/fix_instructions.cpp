// Fix Instructions: a forward walk over one block of pseudo-register code.
#include "machine/fix_instructions.h"

#include "fix_rules.h"
#include "insn_refs.h"
#include "machine/flags.h"
#include "symbols/symbol.h"

#include <cstdint>
#include <initializer_list>

using namespace mref;

namespace {

// Sizes 1 and 2 are refused because the caller turns the move into a 4-byte lea, and a narrower
// move would have left the upper part of the register alone.
bool is_reg_move(const MachInsn *m) {
  return m->op == I_MOV && m->kind1 == K_REG && m->kind2 == K_REG && m->size != 1 && m->size != 2;
}

// The other register of a two-register instruction whose written one is r.
PseudoReg *other_reg(const MachInsn *m, const PseudoReg *r) {
  // Also returns null when both operands are the same register, so add r, r never reaches the
  // folding below as an add of some x.
  if (m->kind1 != K_REG || m->kind2 != K_REG || written_reg(m) != r)
    return nullptr;
  PseudoReg *a = static_cast<PseudoReg *>(m->ref1);
  PseudoReg *other = a == r ? m->ref2 : a;
  return other == r ? nullptr : other;
}

// Class 0 is the dword class, the only width a 32-bit lea can produce or read here. Fixed
// registers are kept out of the rewrites.
bool full_width(const PseudoReg *r) {
  return r != nullptr && r->cls == 0 && !(r->flags & VREG_FIXED);
}

// A later resize of r to a narrower size keeps the flags-free add form.
bool resized_narrower_later(const MachInsn *o, const PseudoReg *r) {
  // The first later resize of r decides. The low two bits of its displacement hold the class code,
  // so code 1 or 2 blocks the fold, while code 0 ends the search and allows it.
  for (const MachInsn *m = next_in_block(o); m != nullptr; m = next_in_block(m))
    if (m->op == kRegrsz && m->kind2 == K_BASE_DISP && m->ref2 == r)
      return m->mem != nullptr && (m->mem->disp & 3) != 0;
  return false;
}

// p becomes lea r, [base + index + disp].
void set_address(MachInsn *p, PseudoReg *r, uint8_t kind, PseudoReg *base, PseudoReg *index,
                 int32_t disp) {
  // Overwrites p in place, so its position in the block stays the same. The counters of r, base
  // and index are left to the caller, because the right correction depends on what p was before.
  p->op = I_LEA;
  p->kind1 = K_REG;
  p->ref1 = r;
  p->dest = 0;
  p->size = 4;
  p->mem = mi_new_mem_operand(nullptr, disp);
  p->kind2 = kind;
  p->ref2 = base;
  p->index = index;
  p->scale = 1;
}

// inc, dec, add or sub of a register folded into the instruction that set it.
bool fold_increment(MachInsn *o) {
  // Works in three steps: reduce o to "r plus constant d" or "r plus register x", walk back to the
  // nearest instruction p that mentions r, then turn p into a lea that includes the addition. For
  // example, mov r, y; add r, 5 becomes lea r, [y + 5].
  PseudoReg *r = nullptr, *x = nullptr;
  int32_t d = 0;
  if ((o->op == I_INC || o->op == I_DEC) && o->kind1 == K_NONE && o->kind2 == K_REG) {
    r = o->ref2;
    d = o->op == I_INC ? 1 : -1;
  } else if ((o->op == I_ADD || o->op == I_SUB) && o->kind1 == K_IMM && o->kind2 == K_REG &&
             o->dest == 1) {
    r = o->ref2;
    // Negating through unsigned keeps the most negative immediate from overflowing; it maps to
    // itself, which is still correct modulo 2^32.
    d = o->op == I_ADD ? o->imm : static_cast<int32_t>(0u - static_cast<uint32_t>(o->imm));
  } else if (o->op == I_ADD && o->kind1 == K_REG && o->kind2 == K_REG) {
    r = written_reg(o);
    x = r != nullptr ? other_reg(o, r) : nullptr;
    if (x == nullptr || !full_width(x))
      return false;
  } else {
    return false;
  }
  // uses above uses_left means r is mentioned before o, so there is something to fold into. The
  // flags of o must be dead because the lea that takes over its work sets none.
  if (!full_width(r) || o->size == 1 || o->size == 2 || r->uses <= r->uses_left ||
      !mi_flags_dead_after(o) || resized_narrower_later(o, r))
    return false;
  MachInsn *p = prev_in_block(o);
  for (; p != nullptr; p = prev_in_block(p)) {
    if (refs(p, r) != 0)
      break;
    // x will be read at p instead of at o, so a write to x in between would change the sum.
    if (is_label(p) || insn_is_jump(p->op) || (x != nullptr && writes_vreg(p, x)))
      return false;
  }
  if (p == nullptr || p->size == 1 || p->size == 2)
    return false;
  // The lea that replaces p sets no flags: nothing may read p's.
  if (writes_flags(p->op) && !mi_flags_dead_after(p))
    return false;
  if (is_reg_move(p) && written_reg(p) == r) {
    PseudoReg *y = other_reg(p, r);
    if (!full_width(y))
      return false;
    if (x != nullptr)
      set_address(p, r, K_BASE_INDEX, y, x, 0);
    else
      set_address(p, r, K_BASE_DISP, y, nullptr, d);
    // The mov and the add each named r once and the lea names it once, so one use goes. x only
    // moves from o to p: its total stays, but p lies behind the walk, so uses_left drops.
    --r->uses;
    --r->uses_left;
    if (x != nullptr)
      --x->uses_left;
  } else if (p->op == I_ADD && x == nullptr && written_reg(p) == r && other_reg(p, r) != nullptr) {
    PseudoReg *y = other_reg(p, r);
    if (!full_width(y))
      return false;
    // add r, y; add r, 5 becomes lea r, [r + y + 5]. r now fills two places in p, which makes up
    // for the one lost with o, so only uses_left changes.
    set_address(p, r, K_BASE_INDEX_DISP, r, y, d);
    --r->uses_left;
  } else if (p->op == I_LEA && p->kind1 == K_REG && p->ref1 == r && p->dest == 0) {
    uint8_t k = p->kind2;
    if (x == nullptr) {
      bool sym = (operand_kind_attr[k] & KA_SYMBOL) && p->mem->sym != nullptr;
      int32_t disp = (operand_kind_attr[k] & (KA_SYMBOL | KA_NUMBER)) ? p->mem->disp : 0;
      // The sum wraps modulo 2^32 as the address itself does, and unsigned arithmetic avoids
      // signed overflow.
      disp = static_cast<int32_t>(static_cast<uint32_t>(disp) + static_cast<uint32_t>(d));
      IlSymbol *s = (operand_kind_attr[k] & KA_SYMBOL) ? p->mem->sym : nullptr;
      p->mem = mi_new_mem_operand(s, disp);
      p->kind2 = memory_form(k, sym, disp != 0);
    } else if (k >= K_BASE && k <= K_BASE_SYM) {
      // Adding an index keeps the displacement and symbol parts. This relies on the base+index
      // kinds following the same order as the base-only kinds in the enumeration.
      p->kind2 = static_cast<uint8_t>(k + (K_BASE_INDEX - K_BASE));
      p->index = x;
      p->scale = 1;
    } else if (k == K_SCALED_DISP || k == K_SCALED_SYM) {
      p->kind2 = k == K_SCALED_DISP ? K_BASE_SCALED_DISP : K_BASE_SCALED_SYM;
      p->ref2 = x;
    } else {
      return false;
    }
    --r->uses;
    --r->uses_left;
    if (x != nullptr)
      --x->uses_left;
  } else {
    return false;
  }
  mi_delete(o);
  return true;
}

// Compares only the fields that kind1 gives a meaning to. Callers must have checked that both
// kinds are equal; a kind not listed counts as different, which merely loses a deletion.
bool same_first_operand(const MachInsn *a, const MachInsn *b) {
  switch (a->kind1) {
  case K_NONE:
    return true;
  case K_IMM:
    return a->imm == b->imm;
  case K_SYMADDR:
  case K_ABS:
  case K_LABEL:
    return a->ref1 == b->ref1 && a->imm == b->imm;
  case K_REG:
    return a->ref1 == b->ref1;
  default:
    return false;
  }
}

// A cmp or test that repeats an earlier one whose flags still stand.
bool drop_repeated_compare(MachInsn *o) {
  PseudoReg *p1 = first_reg(o);
  PseudoReg *b = has_base(o->kind2) ? o->ref2 : nullptr;
  PseudoReg *ix = has_index(o->kind2) ? o->index : nullptr;
  for (MachInsn *p = prev_in_block(o); p != nullptr; p = prev_in_block(p)) {
    // The match is tested before the barriers below, since the earlier compare writes flags itself
    // and would otherwise end the search.
    if (p->op == o->op && p->size == o->size && p->dest == o->dest && p->kind1 == o->kind1 &&
        same_first_operand(o, p) && same_second_operand(o, p)) {
      // One decrement per operand slot: a register serving as both base and index is in the list
      // twice and loses two uses.
      for (PseudoReg *r : {p1, b, ix})
        if (r != nullptr) {
          --r->uses;
          --r->uses_left;
        }
      mi_delete(o);
      return true;
    }
    // Anything that changes the flags, a compared register, an address register or the compared
    // memory makes the earlier result stale. A label stops the search because control may arrive
    // there with other flags.
    if (is_label(p) || insn_is_call(p->op) || writes_flags(p->op) || (p1 && writes_vreg(p, p1)) ||
        (b && writes_vreg(p, b)) || (ix && writes_vreg(p, ix)) ||
        (is_memory(o->kind2) && writes_memory(p) && may_overlap(p, o)))
      return false;
  }
  return false;
}

bool is_setcc_of(const MachInsn *m, const PseudoReg *r) {
  return (insn_table[m->op].flags & 0x80000) && m->kind2 == K_REG && m->ref2 == r;
}

// setcc r; xor r, 1 -> the opposite setcc.
bool invert_condition(MachInsn *o) {
  if (o->dest != 1 || o->kind2 != K_REG || o->kind1 != K_IMM || o->imm != 1)
    return false;
  PseudoReg *r = o->ref2;
  // The xor's own flags must not be read.
  if (r == nullptr || r->uses <= r->uses_left || !mi_flags_dead_after(o))
    return false;
  for (MachInsn *p = prev_in_block(o); p != nullptr; p = prev_in_block(p)) {
    if (is_setcc_of(p, r)) {
      // An inverse of 0 means the table has no opposite for this condition, so the xor has to
      // stay.
      if (insn_table[p->op].inverse == 0)
        return false;
      p->op = insn_table[p->op].inverse;
      --r->uses;
      --r->uses_left;
      mi_delete(o);
      return true;
    }
    bool resize_of_r = p->op == kRegrsz && p->ref2 == r;
    if (is_label(p) || insn_is_jump(p->op) || (refs(p, r) != 0 && !resize_of_r))
      return false;
  }
  return false;
}

// mov r, mem whose value has one reader: the reader takes mem itself.
bool fold_load(MachInsn *o) {
  // Requires exactly two uses, both still ahead: the load and its single reader. The reader then
  // takes over the memory operand, which moves the read down to the reader's position.
  PseudoReg *r = first_reg(o);
  if (o->dest != 0 || r == nullptr || !is_memory(o->kind2) || !full_width(r) || r->uses != 2 ||
      r->uses_left != 2 || o->size != 4 || o->extra != nullptr || o->segment != 0 ||
      !fixrules::symbol_allows_folding(o))
    return false;
  PseudoReg *b = has_base(o->kind2) ? o->ref2 : nullptr;
  PseudoReg *ix = has_index(o->kind2) ? o->index : nullptr;
  // mov r, [r] would account for both uses by itself, leaving no reader to fold into.
  if (b == r || ix == r)
    return false;
  MachInsn *p = next_in_block(o);
  for (; p != nullptr; p = next_in_block(p)) {
    if (refs(p, r) != 0)
      break;
    // The load is delayed past these instructions, so none may change its address registers or
    // write memory that may overlap it.
    if (is_label(p) || insn_is_jump(p->op) || p->op == I_FENCE || (b && writes_vreg(p, b)) ||
        (ix && writes_vreg(p, ix)) || (writes_memory(p) && may_overlap(p, o)))
      return false;
  }
  if (p == nullptr || insn_is_pseudo(p->op) || p->extra != nullptr || p->segment != 0 ||
      (insn_table[p->op].sched[0] & 0x01))
    return false;
  uint32_t flags = insn_table[p->op].flags;
  if (!(flags & 0x800))
    return false;
  bool writes = flags & 0x100000;
  if (p->kind2 == K_REG && p->ref2 == r && (p->dest == 0 || !writes) && p->kind1 != K_ABS) {
    fixrules::copy_second_operand(o, p);
  } else if (p->kind1 == K_REG && p->ref1 == r && (p->dest == 1 || !writes) && p->kind2 == K_REG) {
    // Memory has to sit in the second slot, so the operands trade places and dest is flipped to
    // keep naming the same side. With r first and x second at dest 1, the result is x first and
    // [m] second at dest 0.
    p->dest = p->dest == 0 ? 1 : 0;
    p->ref1 = p->ref2;
    fixrules::copy_second_operand(o, p);
  } else {
    return false;
  }
  p->size = 4;
  // Both mentions of r vanish. The address registers need no correction: their references move to
  // p, which the walk has yet to count.
  r->uses -= 2;
  r->uses_left -= 2;
  mi_delete(o);
  return true;
}

} // namespace

namespace fixrules {

bool symbol_allows_folding(const MachInsn *m) {
  const IlSymbol *s = (operand_kind_attr[m->kind2] & KA_SYMBOL) ? m->mem->sym : nullptr;
  return s == nullptr || !(s->attributes & 0x8000000);
}

void copy_second_operand(const MachInsn *from, MachInsn *to) {
  to->kind2 = from->kind2;
  to->ref2 = from->ref2;
  to->index = from->index;
  to->scale = from->scale;
  if (from->mem == nullptr) {
    to->mem = nullptr;
    return;
  }
  // A fresh operand is made because rules edit displacements in place, and sharing one would let a
  // change to either instruction alter the other.
  to->mem = mi_new_mem_operand(from->mem->sym, from->mem->disp);
  to->mem->alias = from->mem->alias;
}

void replace_reg(MachInsn *m, PseudoReg *from, PseudoReg *to) {
  // Runs once per slot, so [r + r] moves two uses. Since uses_left moves too, m must still lie
  // ahead of the walk.
  auto move = [&] {
    --from->uses;
    --from->uses_left;
    ++to->uses;
    ++to->uses_left;
  };
  if (m->kind1 == K_REG && m->ref1 == from) {
    m->ref1 = to;
    move();
  }
  if (has_base(m->kind2) && m->ref2 == from) {
    m->ref2 = to;
    move();
  }
  if (has_index(m->kind2) && m->index == from) {
    m->index = to;
    move();
  }
}

bool jumps_to_local_label(const MachInsn *m) {
  if (!insn_is_jump(m->op) || m->kind2 != K_LABEL || m->mem == nullptr)
    return false;
  for (const MachInsn *l = list_head; l != nullptr; l = next_in_block(l))
    if (is_label(l) && l->ref1 == m->mem->sym)
      return true;
  return false;
}

uint8_t class_size(uint8_t cls) {
  static constexpr uint8_t sizes[4] = {4, 2, 1, 10};
  // Codes above 3 fall back to 4 bytes rather than reading past the table.
  return cls < 4 ? sizes[cls] : 4;
}

} // namespace fixrules

// Recounts the block, then visits each instruction once and offers it to the rules for its opcode.
// While o is being examined, uses_left still includes o's own references, and the rules depend on
// that when they compare it with uses.
void fix_instructions_block() {
  recount_block();
  for (MachInsn *o = list_head; o != nullptr;) {
    MachInsn *next = next_in_block(o);
    current_line_index = o->line == -1 ? 0 : o->line;
    bool gone = false;
    switch (o->op) {
    case I_ADD:
    case I_DEC:
    case I_INC:
    case I_SUB:
      gone = fold_increment(o);
      break;
    case I_CMP:
    case I_TEST:
      gone = drop_repeated_compare(o);
      break;
    case I_XOR:
      gone = invert_condition(o);
      break;
    case I_MOV:
      // The memory rules are tried in order and stop at the first success, because by then o has
      // been deleted and must not be looked at again.
      if (o->kind1 == K_REG && o->kind2 == K_REG)
        gone = fixrules::sink_copy(o, next);
      else
        gone = fixrules::fold_load_op_store(o) || fixrules::fold_op_store(o) || fold_load(o);
      break;
    case I_LEA:
      gone = fixrules::forward_address(o);
      break;
    case kRegrsz:
      gone = fixrules::simplify_resize(o);
      break;
    default:
      break;
    }
    // A rule that returns true has already settled the counters for o, so counting it down here
    // would subtract its references twice.
    if (!gone)
      count_down(o);
    o = next;
  }
  current_line_index = 0;
  fixrules::forget_moved();
  reset_uses_left_block();
}
