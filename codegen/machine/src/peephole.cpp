// The peephole pass: a backward walk over the block; at each instruction the
// patterns rooted at its instruction number are tried forward from it.
//
// Counting: while an instruction X is matched, `uses_left` of a register is
// its references before X, so a register is dead after a pattern when
// `uses_left` plus its references inside the pattern equals `uses`.
#include "machine/peephole.h"

#include "driver/options.h"
#include "insn_refs.h"
#include "machine/flags.h"

#include <initializer_list>
#include <vector>

using namespace mref;

namespace {

bool has_flags(const MachInsn *m, uint32_t need) {
  return (insn_table[m->op].flags & need) == need;
}
bool no_extra(const MachInsn *m) {
  if (m->extra == nullptr)
    return true;
  for (int n = 1; n <= 3; ++n)
    if (m->extra->slots[n - 1] != 0)
      return false;
  return true;
}
bool plain(const MachInsn *m) { return m->imm2 == 0 && no_extra(m); }

// op r, mem
bool is_load(const MachInsn *m) {
  return m->dest == 0 && m->kind1 == K_REG && is_memory(m->kind2) && plain(m);
}
// op mem, r
bool is_store(const MachInsn *m) {
  return m->dest == 1 && m->kind1 == K_REG && is_memory(m->kind2) && plain(m);
}
// [r]: base r alone.
bool is_plain_base(const MachInsn *m, const PseudoReg *r) {
  return (m->kind2 == K_BASE || (m->kind2 == K_BASE_DISP && m->mem->disp == 0)) && m->ref2 == r &&
         m->segment == 0;
}
bool same_memory(const MachInsn *a, const MachInsn *b) {
  return same_second_operand(a, b) && a->segment == b->segment &&
         (a->mem == nullptr) == (b->mem == nullptr) &&
         (a->mem == nullptr || (a->mem->sym == b->mem->sym && a->mem->disp == b->mem->disp));
}
// The single register of a one-operand instruction.
PseudoReg *one_reg(const MachInsn *m) {
  if (m->kind1 == K_REG)
    return static_cast<PseudoReg *>(m->ref1);
  return m->kind2 == K_REG ? m->ref2 : nullptr;
}
bool is_mov_imm_reg(const MachInsn *m) {
  return m->op == I_MOV && m->dest == 1 && m->kind1 == K_IMM && m->kind2 == K_REG;
}

// r is referenced by no instruction after `last` (which is not the block's
// last instruction).
bool dead_after(const PseudoReg *r, std::initializer_list<const MachInsn *> pattern) {
  const MachInsn *last = *(pattern.end() - 1);
  if (r == nullptr || (r->flags & VREG_FIXED) || next_in_block(last) == nullptr)
    return false;
  int inside = 0;
  for (const MachInsn *m : pattern)
    inside += refs(m, r);
  return r->uses == r->uses_left + inside;
}

// Rewrites of the instructions first..: their references leave `uses`
// before and come back after, and the instruction processed next is counted
// again up to and including `resume`.
class Rewrite {
public:
  explicit Rewrite(std::initializer_list<MachInsn *> insns) : insns_(insns) {
    for (MachInsn *m : insns_)
      for_each_ref(m, [](PseudoReg *r) { --r->uses; });
  }
  void deleted(MachInsn *m) {
    for (MachInsn *&x : insns_)
      if (x == m)
        x = nullptr;
    mi_delete(m);
  }
  MachInsn *finish(MachInsn *resume) {
    bool counting = true;
    for (MachInsn *m : insns_) {
      if (m == nullptr)
        continue;
      for_each_ref(m, [&](PseudoReg *r) {
        ++r->uses;
        if (counting)
          ++r->uses_left;
      });
      if (m == resume)
        counting = false;
    }
    return resume;
  }

private:
  std::vector<MachInsn *> insns_;
};

// op r, mem; mov mem, r -> op mem, r
MachInsn *fold_store(MachInsn *x) {
  if (!has_flags(x, 0x00101834) || x->op == I_XCHG || !is_load(x))
    return nullptr;
  MachInsn *y = next_in_block(x);
  PseudoReg *r = first_reg(x);
  if (y == nullptr || y->op != I_MOV || !is_store(y) || first_reg(y) != r || !same_memory(x, y) ||
      x->size != y->size || !dead_after(r, {x, y}))
    return nullptr;
  if ((has_base(x->kind2) && x->ref2 == r) || (has_index(x->kind2) && x->index == r))
    return nullptr;
  Rewrite w{x, y};
  w.deleted(y);
  x->dest = 1;
  return w.finish(x);
}

// lea r, mem; op s, [r] / op [r], s / op [r] -> the operation on mem
MachInsn *lea_fold(MachInsn *x) {
  if (!(x->dest == 0 && x->kind1 == K_REG && is_memory(x->kind2) && plain(x)))
    return nullptr;
  PseudoReg *r = first_reg(x);
  MachInsn *y = next_in_block(x);
  if (y == nullptr || !is_plain_base(y, r) || !plain(y) || !dead_after(r, {x, y}))
    return nullptr;
  bool load = y->dest == 0 && y->kind1 == K_REG && has_flags(y, 0x00100824);
  bool store = y->dest == 1 && y->kind1 == K_REG && has_flags(y, 0x00101024) && first_reg(y) != r;
  bool single = y->kind1 == K_NONE && has_flags(y, 0x001001A2);
  if (!load && !store && !single)
    return nullptr;
  Rewrite w{x, y};
  ListCell *alias = y->mem != nullptr ? y->mem->alias : nullptr;
  y->kind2 = x->kind2;
  y->ref2 = x->ref2;
  y->index = x->index;
  y->scale = x->scale;
  y->segment = x->segment;
  y->mem = mi_new_mem_operand(x->mem->sym, x->mem->disp);
  y->mem->alias = alias;
  w.deleted(x);
  return w.finish(y);
}

// neg r; add s, r -> sub s, r
MachInsn *neg_add(MachInsn *x) {
  PseudoReg *r = one_reg(x);
  MachInsn *y = next_in_block(x);
  if (r == nullptr || !no_extra(x) || y == nullptr || y->op != I_ADD || !plain(y) ||
      !mi_flags_dead_after(y))
    return nullptr;
  PseudoReg *read = y->dest == 0 ? y->ref2 : first_reg(y);
  bool reg_form = y->kind1 == K_REG && y->kind2 == K_REG && read == r && written_reg(y) != r;
  bool mem_form = is_store(y) && first_reg(y) == r && !(has_base(y->kind2) && y->ref2 == r) &&
                  !(has_index(y->kind2) && y->index == r);
  if ((!reg_form && !mem_form) || !dead_after(r, {x, y}))
    return nullptr;
  Rewrite w{x, y};
  y->op = I_SUB;
  w.deleted(x);
  return w.finish(y);
}

// mov r, 0 / -1 and mov mem, 0 / -1: shorter forms when the flags are free.
MachInsn *mov_const(MachInsn *x) {
  if (x->kind1 != K_IMM || (x->imm != 0 && x->imm != -1) || x->dest != 1 || !no_extra(x))
    return nullptr;
  bool to_reg = x->kind2 == K_REG;
  if (!to_reg && !(is_memory(x->kind2) && x->imm2 == 0 && backend_options.unit_opt_08000000))
    return nullptr;
  // Narrow registers would need a resize mark; byte stores have no short form.
  if (to_reg ? (x->ref2->cls != 0 || x->size == 1 || x->size == 2) : x->size == 1)
    return nullptr;
  if (!mi_flags_dead_after(x))
    return nullptr;
  Rewrite w{x};
  if (to_reg) {
    PseudoReg *r = x->ref2;
    if (x->imm == 0) {
      x->op = I_XOR;
      x->dest = 0;
      x->kind1 = K_REG;
      x->ref1 = r;
    } else {
      x->op = I_OR;
    }
  } else {
    x->op = x->imm == 0 ? I_AND : I_OR;
  }
  return w.finish(x);
}

// mov r, n; op r, s -> mov r, s; op r, n (n a signed byte)
MachInsn *swap_imm(MachInsn *x) {
  if (!is_mov_imm_reg(x) || x->ref1 != nullptr || !no_extra(x) || x->imm < -128 || x->imm > 127)
    return nullptr;
  PseudoReg *r = x->ref2;
  MachInsn *y = next_in_block(x);
  if (y == nullptr || !has_flags(y, 0x80000034) || y->kind1 != K_REG || y->kind2 != K_REG ||
      !plain(y) || written_reg(y) != r)
    return nullptr;
  PseudoReg *s = y->dest == 0 ? y->ref2 : static_cast<PseudoReg *>(y->ref1);
  if (s == r || s == nullptr)
    return nullptr;
  Rewrite w{x, y};
  int32_t n = x->imm;
  x->dest = 0;
  x->kind1 = K_REG;
  x->ref1 = r;
  x->kind2 = K_REG;
  x->ref2 = s;
  x->imm = 0;
  y->dest = 1;
  y->kind1 = K_IMM;
  y->ref1 = nullptr;
  y->imm = n;
  y->kind2 = K_REG;
  y->ref2 = r;
  return w.finish(y);
}

// mov r, mem; op r; mov mem, r -> op mem
MachInsn *rmw_fold(MachInsn *x) {
  if (!is_load(x))
    return nullptr;
  PseudoReg *r = first_reg(x);
  MachInsn *y = next_in_block(x);
  MachInsn *z = y != nullptr ? next_in_block(y) : nullptr;
  if (z == nullptr || !has_flags(y, 0x001001A2) || one_reg(y) != r || !no_extra(y) ||
      z->op != I_MOV || !is_store(z) || first_reg(z) != r || !same_memory(x, z) ||
      x->size != z->size || y->size != z->size || !dead_after(r, {x, y, z}))
    return nullptr;
  if ((has_base(x->kind2) && x->ref2 == r) || (has_index(x->kind2) && x->index == r))
    return nullptr;
  Rewrite w{x, y, z};
  z->op = y->op;
  z->kind1 = K_NONE;
  z->ref1 = nullptr;
  w.deleted(x);
  w.deleted(y);
  return w.finish(z);
}

// test r, r whose flags an earlier instruction already set: deleted.
void drop_redundant_test(MachInsn *x) {
  if (x->kind1 != K_REG || x->kind2 != K_REG || x->ref1 != x->ref2)
    return;
  PseudoReg *r = x->ref2;
  bool read[4] = {}, open[4] = {true, true, true, true};
  for (MachInsn *m = next_in_block(x); m != nullptr && (open[0] || open[1] || open[2] || open[3]);
       m = next_in_block(m)) {
    const uint8_t *cc = insn_table[m->op].cc_effect;
    if (open[3] && mi_reads_carry_unlisted(m->op))
      read[3] = true;
    for (int g = 0; g < 4; ++g) {
      if (open[g] && (cc[g] & 0x01))
        read[g] = true;
      if (cc[g] & 0x3E)
        open[g] = false;
    }
  }
  for (MachInsn *p = prev_in_block(x); p != nullptr; p = prev_in_block(p)) {
    uint32_t flags = insn_table[p->op].flags;
    if (is_label(p) || (flags & 0x00800000))
      return;
    const uint8_t *cc = insn_table[p->op].cc_effect;
    bool producer = false;
    if (p->op == I_TEST && p->dest == 0 && p->kind1 == K_REG && p->kind2 == K_REG && p->ref1 == r &&
        p->ref2 == r && p->size == x->size) {
      producer = true;
    } else {
      if ((flags >> 24) & 0x04)
        return;
      if (p->op == I_CMP || p->op == I_TEST)
        return;
      if (p->extra != nullptr && insn_table[p->op].def_slots != 0)
        return;
      bool writes = ((cc[0] | cc[1]) & 0x3E) || ((cc[2] | cc[3]) & 0x3A);
      if (!writes) {
        if (written_reg(p) == r || (p->op == I_XCHG && p->dest == 1 && p->ref1 == r))
          return;
        continue;
      }
      if (written_reg(p) != r || p->size != x->size)
        return;
      for (int g = 0; g < 2; ++g)
        if (read[g] && !(cc[g] & 0x02))
          return;
      if (!(p->flags_d & 0x01))
        for (int g = 2; g < 4; ++g)
          if (read[g] && !(cc[g] & 0x04))
            return;
      producer = true;
    }
    if (producer) {
      r->uses -= 2;
      p->flags_a &= static_cast<uint8_t>(~0x20);
      mi_delete(x);
    }
    return;
  }
}

// The patterns rooted at x; the instruction processed next, or null when
// nothing matched.
MachInsn *match(MachInsn *x) {
  switch (x->op) {
  case I_TEST:
    return nullptr;
  case I_LEA:
    return lea_fold(x);
  case I_NEG:
    return neg_add(x);
  case I_MOV:
    if (MachInsn *z = mov_const(x))
      return z;
    if (MachInsn *z = swap_imm(x))
      return z;
    return rmw_fold(x);
  default:
    return fold_store(x);
  }
}

} // namespace

void peephole_block() {
  recount_block();
  for (MachInsn *x = list_tail; x != nullptr;) {
    current_line_index = x->line == -1 ? 0 : x->line;
    count_down(x);
    MachInsn *before = prev_in_block(x);
    if (x->op == I_TEST) {
      drop_redundant_test(x);
      x = before;
      continue;
    }
    if (MachInsn *z = match(x)) {
      x = z;
      continue;
    }
    x = before;
  }
  current_line_index = 0;
  reset_uses_left_block();
}
