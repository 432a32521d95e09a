// Register references of machine instructions, shared by the passes that
// rewrite a block before register assignment.
#pragma once

#include "machine/vreg.h"
#include "select/insn.h"

namespace mref {

// Pseudo-instructions without a name in the shared header.
constexpr int16_t kRegdep = 286;
constexpr int16_t kRegrsz = I_REGRSZ;
constexpr int16_t kRegspil = 290;

inline bool has_base(uint8_t kind) { return operand_kind_attr[kind] & KA_BASE; }
inline bool has_index(uint8_t kind) { return operand_kind_attr[kind] & KA_INDEX; }
inline bool is_memory(uint8_t kind) { return operand_kind_attr[kind] & KA_MEMORY; }
inline PseudoReg *first_reg(const MachInsn *m) {
  return m->kind1 == K_REG ? static_cast<PseudoReg *>(m->ref1) : nullptr;
}
inline bool in_block_after(const MachInsn *m) { return m != list_tail && m->next != nullptr; }
inline MachInsn *next_in_block(const MachInsn *m) { return in_block_after(m) ? m->next : nullptr; }
inline MachInsn *prev_in_block(const MachInsn *m) { return m == list_head ? nullptr : m->prev; }

// Calls f(reg) for every register position (first operand, base or second
// register, index, extra slots 1 to 15).
template <typename F> void for_each_ref(const MachInsn *m, F f) {
  if (PseudoReg *r = first_reg(m))
    f(r);
  if (has_base(m->kind2) && m->ref2 != nullptr)
    f(m->ref2);
  if (has_index(m->kind2) && m->index != nullptr)
    f(m->index);
  if (m->extra != nullptr)
    for (int n = 1; n <= 15; ++n)
      if (PseudoReg *r = mi_extra_vreg(m, n))
        f(r);
}

int refs(const MachInsn *m, const PseudoReg *r);
// Counts `uses` of every register named in the block and sets `uses_left`.
void recount_block();
// `uses_left` = `uses` again for every register named in the block (the
// state the passes after this one expect).
void reset_uses_left_block();
// One `uses_left` less for each reference of the instruction.
void count_down(const MachInsn *m);
// The register the instruction writes through its operands, or null.
PseudoReg *written_reg(const MachInsn *m);
// Whether the instruction writes r (operand, result slot, or a call that
// does not keep r's register).
bool writes_vreg(const MachInsn *m, const PseudoReg *r);
bool writes_flags(int op);
bool reads_flags(int op);
bool writes_memory(const MachInsn *m);
// Two-operand instructions whose source may be an immediate, a register or
// memory alike.
bool source_swappable(int op);
// Whether the two second operands are the same.
bool same_second_operand(const MachInsn *a, const MachInsn *b);
// Whether the memory operands of a and b may be the same storage.
bool may_overlap(const MachInsn *a, const MachInsn *b);
// The kind of the family of `kind` that fits the constant part.
uint8_t memory_form(uint8_t kind, bool has_symbol, bool has_number);
bool is_label(const MachInsn *m);
// Over a whole procedure list (to its end): no instruction after m reads the
// flags before all are written again on the fall-through path; a jump ends
// the search with "not free", a call or return with "free".
bool flags_free_after(const MachInsn *m);

} // namespace mref
