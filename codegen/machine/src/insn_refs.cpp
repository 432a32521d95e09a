// Register references of machine instructions.
#include "insn_refs.h"

#include "machine/flags.h"

#include "symbols/symbol.h"

namespace mref {

// Answers which registers, flags and memory an instruction touches, so that passes such as the
// peephole can rewrite a block. Register questions go through for_each_ref or the operand kinds;
// effects come from insn_table, with special cases where an entry does not tell everything. The
// counters live on the PseudoReg itself: recount_block sets uses and uses_left, count_down takes
// references off during a walk, and reset_uses_left_block restores them. Where storage or a call
// is in doubt, the answer leans towards "written" or "may overlap".
int refs(const MachInsn *m, const PseudoReg *r) {
  int n = 0;
  for_each_ref(m, [&](PseudoReg *x) { n += x == r; });
  return n;
}

// The walks cannot be merged: a register named in several instructions would be zeroed again after
// it had been counted. A register named twice by one instruction and once by another ends with
// uses 3. Registers the block does not name keep their old counts.
void recount_block() {
  for (MachInsn *m = list_head; m != nullptr; m = next_in_block(m))
    for_each_ref(m, [](PseudoReg *r) { r->uses = 0; });
  for (MachInsn *m = list_head; m != nullptr; m = next_in_block(m))
    for_each_ref(m, [](PseudoReg *r) { ++r->uses; });
  for (MachInsn *m = list_head; m != nullptr; m = next_in_block(m))
    for_each_ref(m, [](PseudoReg *r) { r->uses_left = r->uses; });
}

// Copies uses without recounting, so a rewrite must have kept uses current.
void reset_uses_left_block() {
  for (MachInsn *m = list_head; m != nullptr; m = next_in_block(m))
    for_each_ref(m, [](PseudoReg *r) { r->uses_left = r->uses; });
}

void count_down(const MachInsn *m) {
  for_each_ref(m, [](PseudoReg *r) { --r->uses_left; });
}

PseudoReg *written_reg(const MachInsn *m) {
  if ((m->op == kRegrsz || m->op == I_REGCMUL) && m->kind1 == K_REG)
    return static_cast<PseudoReg *>(m->ref1); // the value in its new class, the product
  // Without this flag dest says nothing about a write, so the two operations above are decided
  // first.
  if (!(insn_table[m->op].flags & 0x100000))
    return nullptr;
  if (m->dest == 0 && m->kind1 == K_REG)
    return static_cast<PseudoReg *>(m->ref1);
  if (m->dest == 1 && m->kind2 == K_REG)
    return m->ref2;
  return nullptr;
}

bool writes_vreg(const MachInsn *m, const PseudoReg *r) {
  if (written_reg(m) == r)
    return true;
  // xchg writes both of its operands.
  if (m->op == I_XCHG && (first_reg(m) == r || (m->kind2 == K_REG && m->ref2 == r)))
    return true;
  // Slot n belongs to bit n - 1 of defs, so slot 3 tests bit 2. Outside calls and
  // pseudo-instructions a slot counts as written whatever its bit says.
  if (m->extra != nullptr) {
    uint16_t defs = insn_table[m->op].def_slots;
    if (m->op == I_REGASGP && (m->flags_c & MC_DEFINES_SLOTS))
      defs = 0xffff; // the registers that arrived at the entry
    for (int n = 1; n <= 15; ++n)
      if (mi_extra_vreg(m, n) == r &&
          (((defs >> (n - 1)) & 1) || (!insn_is_call(m->op) && !insn_is_pseudo(m->op))))
        return true; // a string instruction moves its pointers and count
  }
  if (insn_is_call(m->op)) {
    // The bound register wins over the preferred one. With neither known (0) the call is assumed
    // to destroy r.
    uint8_t hw = r->bound_reg != 0 ? r->bound_reg : r->pref_reg;
    return hw == 0 || hw == HW_EAX || hw == HW_ECX || hw == HW_EDX;
  }
  return false;
}

bool writes_flags(int op) {
  // One written group of the four is enough here, while flags_free_after wants all four.
  const uint8_t *cc = insn_table[op].cc_effect;
  return ((cc[0] | cc[1] | cc[2] | cc[3]) & 0x3E) != 0;
}

bool reads_flags(int op) {
  const uint8_t *cc = insn_table[op].cc_effect;
  return ((cc[0] | cc[1] | cc[2] | cc[3]) & 0x01) != 0 ||
         mi_reads_carry_unlisted(static_cast<int16_t>(op));
}

bool source_swappable(int op) {
  switch (op) {
  case I_MOV:
  case I_ADD:
  case I_SUB:
  case I_AND:
  case I_OR:
  case I_XOR:
  case I_CMP:
  case I_ADC:
  case I_SBB:
  case I_TEST:
    return true;
  default:
    return false;
  }
}

bool writes_memory(const MachInsn *m) {
  if (insn_is_call(m->op) || m->extra != nullptr)
    return true;
  // The x87 stores carry no write flag in the table.
  switch (m->op) {
  case I_FST:
  case I_FSTP:
  case I_FIST:
  case I_FISTP:
  case 49:  // fbstp
  case 104: // fnsave
  case I_FSTCW:
  case 112: // fstenv
  case 113: // fnstsw to memory
    return is_memory(m->kind2);
  default:
    break;
  }
  return (insn_table[m->op].flags & 0x100000) && m->dest == 1 && is_memory(m->kind2);
}

namespace {

const IlSymbol *symbol_of(const MachInsn *m) {
  return (operand_kind_attr[m->kind2] & KA_SYMBOL) && m->mem != nullptr ? m->mem->sym : nullptr;
}

const IlSymbol *named_item(const MachInsn *m) { return m->mem != nullptr ? m->mem->sym : nullptr; }

int32_t number_of(const MachInsn *m) {
  return (operand_kind_attr[m->kind2] & (KA_SYMBOL | KA_NUMBER)) && m->mem != nullptr ? m->mem->disp
                                                                                      : 0;
}

} // namespace

bool same_second_operand(const MachInsn *a, const MachInsn *b) {
  if (a->kind2 != b->kind2)
    return false;
  uint8_t k = a->kind2;
  if (k == K_NONE || k == K_LABEL)
    return true;
  // Constants are reported as different even when equal, so callers must compare them themselves.
  if (k == K_IMM || k == K_SYMADDR)
    return false;
  if (k == K_REG)
    return a->ref2 == b->ref2;
  if (symbol_of(a) != symbol_of(b) || number_of(a) != number_of(b))
    return false;
  // A frame item's name stands for an offset added after layout: two items
  // at the same displacement are different places.
  if (named_item(a) != named_item(b))
    return false;
  if (has_base(k) && a->ref2 != b->ref2)
    return false;
  if (has_index(k) && a->index != b->index)
    return false;
  // Scale 0 and scale 1 both mean an unscaled index.
  if (k >= K_BASE_SCALED && (a->scale == 0 ? 1 : a->scale) != (b->scale == 0 ? 1 : b->scale))
    return false;
  return true;
}

bool may_overlap(const MachInsn *a, const MachInsn *b) {
  if (!is_memory(a->kind2) || !is_memory(b->kind2))
    return insn_is_call(a->op) || insn_is_call(b->op) || a->extra || b->extra;
  // The same base and no index: the byte ranges decide.
  if (a->kind2 == b->kind2 && !has_index(a->kind2) && a->ref2 == b->ref2 &&
      symbol_of(a) == symbol_of(b) && named_item(a) == named_item(b)) {
    // Half-open ranges: 4 bytes at 0 and 4 bytes at 4 are apart (4 < 4 fails), but 2 bytes at 2
    // overlap the first (0 < 4 and 2 < 4). Size 0 counts as 4.
    int32_t da = number_of(a), db = number_of(b);
    int32_t sa = a->size == 0 ? 4 : a->size, sb = b->size == 0 ? 4 : b->size;
    return da < db + sb && db < da + sa;
  }
  return true;
}

uint8_t memory_form(uint8_t kind, bool has_symbol, bool has_number) {
  // A symbol takes precedence over a number, since the symbol form carries a displacement as well.
  auto pick = [&](uint8_t plain, uint8_t number, uint8_t symbol) {
    return has_symbol ? symbol : has_number ? number : plain;
  };
  if (kind >= K_BASE && kind <= K_BASE_SYM)
    return pick(K_BASE, K_BASE_DISP, K_BASE_SYM);
  if (kind >= K_BASE_INDEX && kind <= K_BASE_INDEX_SYM)
    return pick(K_BASE_INDEX, K_BASE_INDEX_DISP, K_BASE_INDEX_SYM);
  if (kind >= K_BASE_SCALED && kind <= K_BASE_SCALED_SYM)
    return pick(K_BASE_SCALED, K_BASE_SCALED_DISP, K_BASE_SCALED_SYM);
  // This family has no plain member, so the displacement form also serves when there is no
  // constant part.
  if (kind == K_SCALED_DISP || kind == K_SCALED_SYM)
    return has_symbol ? K_SCALED_SYM : K_SCALED_DISP;
  return kind;
}

bool is_label(const MachInsn *m) { return m->op == I_LAB || m->op == I_PLAB; }

bool flags_free_after(const MachInsn *m) {
  for (const MachInsn *n = m->next; n != nullptr; n = n->next) {
    // Tested before the write check below, because an instruction may read the flags and write
    // them too.
    if (reads_flags(n->op))
      return false;
    if (insn_is_call(n->op) || n->op == I_RET || n->op == I_RETF)
      return true;
    if (insn_is_jump(n->op))
      return false;
    const uint8_t *cc = insn_table[n->op].cc_effect;
    // Partial writes by separate instructions do not add up; one instruction must write all four
    // groups.
    if ((cc[0] & 0x3E) && (cc[1] & 0x3E) && (cc[2] & 0x3E) && (cc[3] & 0x3E))
      return true;
  }
  return true;
}

} // namespace mref
