// Register assignment for one block: a forward scan over the instructions
// with each pseudo-register's last reference known in advance.
#include "machine/register_assign.h"

#include "driver/messages.h"
#include "machine/vreg.h"
#include "select/insn.h"

#include <unordered_map>
#include <vector>

namespace {

uint16_t g_used = 0;

constexpr uint8_t kOrder[6] = {HW_EAX, HW_EDX, HW_ECX, HW_EBX, HW_ESI, HW_EDI};
constexpr uint8_t kCalleeSaved[3] = {HW_EBX, HW_ESI, HW_EDI};

bool clobbered_by_call(uint8_t hw) { return hw == HW_EAX || hw == HW_ECX || hw == HW_EDX; }

struct Ref {
  PseudoReg *reg;
  bool def;
};

// The pseudo-registers an instruction names, with whether it defines them.
void refs_of(MachInsn *m, std::vector<Ref> &out) {
  out.clear();
  const InsnInfo &info = insn_table[m->op];
  bool writes = (info.flags & 0x100000) != 0;
  bool pure_write = m->op == I_MOV || m->op == I_LEA || m->op == I_MOVSX || m->op == I_MOVZX ||
                    ((info.flags >> 16) & 0x08) || m->op == I_POP;
  auto add = [&](PseudoReg *r, bool def) {
    if (r == nullptr || (r->flags & VREG_FIXED))
      return;
    out.push_back({r, def});
  };
  if ((m->op == I_XOR || m->op == I_SUB) && m->kind1 == K_REG && m->kind2 == K_REG &&
      m->ref1 == m->ref2) {
    add(m->ref2, true); // clearing a register reads nothing
    return;
  }
  if (m->kind1 == K_REG)
    add(static_cast<PseudoReg *>(m->ref1), writes && m->dest == 0 && pure_write);
  if (m->kind2 == K_REG)
    add(m->ref2, writes && m->dest == 1 && pure_write);
  else if (operand_kind_attr[m->kind2] & KA_BASE)
    add(m->ref2, false);
  if (operand_kind_attr[m->kind2] & KA_INDEX)
    add(m->index, false);
  for (int n = 1; n <= 16 && m->extra != nullptr; ++n)
    if (PseudoReg *r = mi_extra_vreg(m, n))
      add(r, (info.def_slots >> (n - 1)) & 1);
}

uint8_t code_for(PseudoReg *r, int size) {
  if (r == nullptr)
    return 0;
  int cls = size == 1 ? 2 : size == 2 ? 1 : 0;
  return hw_in_class(r->hw, cls);
}

class BlockAssigner {
public:
  void run() {
    number();
    for (size_t i = 0; i < insns_.size(); ++i)
      step(i);
  }

private:
  void number() {
    for (MachInsn *m = list_head; m != nullptr; m = m->next) {
      insns_.push_back(m);
      if (m == list_tail)
        break;
    }
    std::vector<Ref> refs;
    for (size_t i = 0; i < insns_.size(); ++i) {
      refs_of(insns_[i], refs);
      for (const Ref &r : refs) {
        auto [it, fresh] = first_.try_emplace(r.reg, i);
        (void)it;
        (void)fresh;
        last_[r.reg] = i;
      }
      if (insn_is_call(insns_[i]->op))
        calls_.push_back(i);
    }
  }

  bool across_call(PseudoReg *r) {
    size_t f = first_[r], l = last_[r];
    for (size_t c : calls_)
      if (c > f && c < l)
        return true;
    return false;
  }

  bool is_free(uint8_t hw) const { return owner_[hw] == nullptr; }

  uint8_t pick(PseudoReg *r, bool avoid_clobbered) {
    bool byte = r->flags & VREG_BYTE_ONLY;
    if (avoid_clobbered) {
      for (uint8_t hw : kCalleeSaved)
        if (is_free(hw) && !byte)
          return hw;
      if (byte && is_free(HW_EBX))
        return HW_EBX;
    }
    for (uint8_t hw : kOrder) {
      if (!is_free(hw) || (byte && hw_in_class(hw, 2) == 0))
        continue;
      if (avoid_clobbered && clobbered_by_call(hw))
        continue;
      return hw;
    }
    msg_cannot_generate(); // no register left: spilling is not built
  }

  void give(PseudoReg *r, uint8_t hw) {
    r->hw = hw;
    owner_[hw] = r;
    g_used |= static_cast<uint16_t>(1u << (hw - 1));
  }

  // Moves the register's value to another register before `at`.
  void relocate(PseudoReg *r, MachInsn *at, bool avoid_clobbered) {
    uint8_t old = r->hw;
    uint8_t hw = pick(r, avoid_clobbered); // `old` is still taken
    owner_[old] = nullptr;
    mi_new_reg_reg(at->prev, I_MOV, hw, old);
    give(r, hw);
  }

  void step(size_t i) {
    MachInsn *m = insns_[i];
    refs_of(m, refs_);
    // Values that live across a call may not stay in registers it destroys.
    if (insn_is_call(m->op)) {
      for (uint8_t hw : {HW_EAX, HW_ECX, HW_EDX}) {
        PseudoReg *r = owner_[hw];
        if (r != nullptr && last_[r] > i)
          relocate(r, m, true);
      }
    }
    // Registers whose value is wanted in a given register.
    for (const Ref &ref : refs_) {
      PseudoReg *r = ref.reg;
      if (r->hw != 0 || !ref.def)
        continue;
      if (r->bound_reg != 0) {
        PseudoReg *holder = owner_[r->bound_reg];
        if (holder != nullptr && holder != r) {
          bool dies_here = last_[holder] == i && !defined_here(holder);
          if (!dies_here)
            relocate(holder, m, across_call(holder));
          else
            owner_[r->bound_reg] = nullptr;
        }
      }
    }
    // Uses: every register read here must hold its value already.
    for (const Ref &ref : refs_)
      if (ref.reg->hw == 0 && !ref.def)
        msg_cannot_generate();
    // Free registers whose last reference is here (not the ones defined here).
    for (const Ref &ref : refs_) {
      PseudoReg *r = ref.reg;
      if (!ref.def && last_[r] == i && owner_[r->hw] == r && !defined_here(r))
        owner_[r->hw] = nullptr;
    }
    for (const Ref &ref : refs_) {
      PseudoReg *r = ref.reg;
      if (!ref.def || r->hw != 0)
        continue;
      uint8_t hw = r->bound_reg != 0 ? r->bound_reg : pick(r, across_call(r));
      give(r, hw);
    }
    write_codes(m);
    for (const Ref &ref : refs_) {
      PseudoReg *r = ref.reg;
      if (last_[r] == i && owner_[r->hw] == r)
        owner_[r->hw] = nullptr;
    }
    // A call destroys whatever its own result does not occupy.
    if (insn_is_call(m->op))
      for (uint8_t hw : {HW_EAX, HW_ECX, HW_EDX})
        if (owner_[hw] != nullptr && last_[owner_[hw]] <= i)
          owner_[hw] = nullptr;
  }

  bool defined_here(PseudoReg *r) const {
    for (const Ref &ref : refs_)
      if (ref.reg == r && ref.def)
        return true;
    return false;
  }

  void write_codes(MachInsn *m) {
    int size = m->size;
    if (m->kind1 == K_REG) {
      PseudoReg *r = static_cast<PseudoReg *>(m->ref1);
      bool widened = m->op == I_MOVSX || m->op == I_MOVZX;
      m->hw1 = code_for(r, widened ? 4 : size);
    }
    if (m->kind2 == K_REG)
      m->hw2 = code_for(m->ref2, size);
    else if (operand_kind_attr[m->kind2] & KA_BASE)
      m->hw2 = m->ref2 != nullptr ? m->ref2->hw : 0;
    if (operand_kind_attr[m->kind2] & KA_INDEX)
      m->hw_index = m->index != nullptr ? m->index->hw : 0;
  }

  std::vector<MachInsn *> insns_;
  std::unordered_map<PseudoReg *, size_t> first_;
  std::unordered_map<PseudoReg *, size_t> last_;
  std::vector<size_t> calls_;
  PseudoReg *owner_[9]{};
  std::vector<Ref> refs_;
};

} // namespace

void ra_assign_block() {
  if (list_head == nullptr)
    return;
  BlockAssigner a;
  a.run();
}

uint16_t ra_used_registers() { return g_used; }
void ra_reset_procedure() { g_used = 0; }
