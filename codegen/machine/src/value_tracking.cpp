// Value tracking: a forward walk in list order. A label takes the merge of
// the states of its predecessors when all of them came before it, else it
// starts knowing nothing; a label whose address may be taken, or any jump
// through a table, leaves every label knowing nothing.
#include "machine/value_tracking.h"

#include "driver/options.h"
#include "insn_refs.h"
#include "select/insn.h"
#include "symbols/symbol.h"

#include <array>
#include <cstddef>
#include <unordered_map>
#include <unordered_set>

using mref::flags_free_after;
using mref::is_memory;

namespace {

enum : uint8_t { V_NONE = 0, V_ADDR = 2, V_COPY = 3, V_ZERO_TEST = 4, V_KNOWN = 5 };

struct RegValue {
  uint8_t kind = V_NONE;
  uint32_t value = 0;
  const MachInsn *jump = nullptr; // V_ZERO_TEST: the je/jne that decides it
  // V_KNOWN: which lanes of value are known (1 bits 0-7, 2 bits 8-15,
  // 4 bits 16-31); the bits outside them are 0.
  uint8_t lanes = 7;
  // V_COPY: the register holds the doubleword of static storage at sym +
  // offset, as memory holds it now. V_ADDR: it holds the address sym +
  // offset.
  const IlSymbol *sym = nullptr;
  int32_t offset = 0;
};
using State = std::array<RegValue, 9>; // register index 1..8

struct LabelRecord {
  int preds = 0;
  int visits = 0;
  bool escapes = false;
  State state{};
};

bool is_full(uint8_t hw) { return hw >= HW_EAX && hw <= HW_ESP; }
bool general(uint8_t hw) { return hw >= HW_EAX && hw <= HW_ESI; }
const IlSymbol *label_of(const MachInsn *m) { return static_cast<const IlSymbol *>(m->ref1); }
const IlSymbol *target_of(const MachInsn *m) {
  return m->kind2 == K_LABEL && m->mem != nullptr ? m->mem->sym : nullptr;
}
bool ends_flow(const MachInsn *m) {
  return m->op == I_JMP || m->op == I_JMP_PROC || m->op == I_RET || m->op == I_RETF;
}
// The first instruction after m that reads or writes flags.
const MachInsn *next_flag_user(const MachInsn *m) {
  for (const MachInsn *n = m->next; n != nullptr; n = n->next) {
    const uint8_t *cc = insn_table[n->op].cc_effect;
    if (((cc[0] | cc[1] | cc[2] | cc[3]) & 0x3F) || insn_is_jump(n->op) || insn_is_call(n->op) ||
        n->op == I_LAB)
      return n;
  }
  return nullptr;
}

constexpr uint32_t lane_mask(unsigned lanes) {
  return (lanes & 1 ? 0xFFu : 0u) | (lanes & 2 ? 0xFF00u : 0u) | (lanes & 4 ? 0xFFFF0000u : 0u);
}
// The lanes in which every bit of b is 0 (ones false) or 1 (ones true).
uint8_t uniform_lanes(uint32_t b, bool ones) {
  uint8_t lanes = 0;
  for (unsigned l : {1u, 2u, 4u})
    if ((b & lane_mask(l)) == (ones ? lane_mask(l) : 0u))
      lanes |= static_cast<uint8_t>(l);
  return lanes;
}

// Two known entries keep the lanes both know and agree on.
void merge(State &into, const State &from) {
  for (size_t i = 1; i < into.size(); ++i) {
    RegValue &a = into[i];
    const RegValue &b = from[i];
    if ((a.kind == V_COPY || a.kind == V_ADDR) && a.kind == b.kind && a.sym == b.sym &&
        a.offset == b.offset)
      continue;
    if (a.kind != V_KNOWN || b.kind != V_KNOWN) {
      a = RegValue{};
      continue;
    }
    uint8_t lanes = a.lanes & b.lanes;
    for (unsigned l : {1u, 2u, 4u})
      if ((a.value ^ b.value) & lane_mask(l))
        lanes &= static_cast<uint8_t>(~l);
    if (lanes == 0) {
      a = RegValue{};
      continue;
    }
    a.lanes = lanes;
    a.value &= lane_mask(lanes);
  }
}

class Walk {
public:
  void run() {
    count_predecessors();
    for (MachInsn *m = proc_head; m != nullptr;) {
      MachInsn *next = m->next;
      if (m->op == I_LAB) {
        enter_label(m);
      } else if (m->op == I_PROC || m->op == I_PLAB) {
        clear();
      } else if (insn_is_pseudo(m->op)) {
        // Marks without code of their own; the list around them decides.
      } else {
        if (!reachable_) {
          cur_ = State{}; // code after a jump that no label starts
          writer_ = {};
        }
        MachInsn *r = rewrite(m);
        if (r != nullptr)
          transfer(r);
      }
      m = next;
    }
  }

private:
  State cur_{};
  // The last instruction that wrote each register, in straight-line code.
  std::array<MachInsn *, 9> writer_{};
  bool reachable_ = true;
  bool unknown_jumps_ = false;
  std::unordered_map<const IlSymbol *, LabelRecord> labels_;

  void clear() {
    cur_ = State{};
    writer_ = {};
    reachable_ = true;
  }
  bool known(uint8_t hw, uint32_t &v) {
    if (!is_full(hw) || cur_[hw].kind != V_KNOWN || cur_[hw].lanes != 7)
      return false;
    v = cur_[hw].value;
    return true;
  }
  // Bit 31 of a register, when known.
  bool sign_known(uint8_t hw, bool &negative) {
    if (!is_full(hw) || cur_[hw].kind != V_KNOWN || !(cur_[hw].lanes & 4))
      return false;
    negative = (cur_[hw].value & 0x80000000u) != 0;
    return true;
  }
  void set_lanes(uint8_t hw, uint32_t v, uint8_t lanes) {
    cur_[hw] = lanes == 0 ? RegValue{} : RegValue{V_KNOWN, v & lane_mask(lanes), nullptr, lanes};
  }
  // A write of a register part: the known lanes outside it stay known, and
  // a known value written makes the part's lanes known too.
  void write_part(uint8_t hw, bool value_known, uint32_t v) {
    uint8_t lanes = part_lanes(hw), f = hw_full(hw);
    if (lanes == 0 || !is_full(f)) {
      unknown(hw);
      return;
    }
    const RegValue &e = cur_[f];
    uint8_t kept = e.kind == V_KNOWN ? static_cast<uint8_t>(e.lanes & ~lanes) : 0;
    uint32_t old = e.kind == V_KNOWN ? e.value & lane_mask(kept) : 0;
    if (!value_known) {
      set_lanes(f, old, kept);
      return;
    }
    uint32_t placed = lanes == 2 ? (v & 0xFF) << 8 : v & lane_mask(lanes);
    set_lanes(f, old | placed, static_cast<uint8_t>(kept | lanes));
  }
  void unknown(uint8_t hw) {
    uint8_t f = hw_full(hw);
    if (f >= 1 && f <= 8)
      cur_[f] = RegValue{};
  }
  void set_known(uint8_t hw, uint32_t v) { cur_[hw] = RegValue{V_KNOWN, v, nullptr}; }

  void count_predecessors() {
    std::unordered_set<const IlSymbol *> addressed;
    const MachInsn *last_real = nullptr;
    for (const MachInsn *m = proc_head; m != nullptr; m = m->next) {
      if (m->op == I_LAB) {
        LabelRecord &r = labels_[label_of(m)];
        if (last_real == nullptr || !ends_flow(last_real))
          ++r.preds;
        if (label_of(m) != nullptr && (label_of(m)->entry_flags() & 0x01))
          r.escapes = true;
        continue;
      }
      if (!insn_is_pseudo(m->op))
        last_real = m;
      if (m->op == I_PROC || m->op == I_PLAB)
        last_real = nullptr;
      if (insn_is_jump(m->op) && target_of(m) != nullptr)
        ++labels_[target_of(m)].preds;
      else if (insn_is_jump(m->op) || m->op == I_JMP_PROC)
        unknown_jumps_ |= m->op != I_JMP_PROC;
      // A label named anywhere else may be reached from there.
      if (m->kind1 == K_LABEL && m->op != I_LAB)
        labels_[static_cast<const IlSymbol *>(m->ref1)].escapes = true;
      if (m->kind1 == K_SYMADDR && m->ref1 != nullptr)
        addressed.insert(static_cast<const IlSymbol *>(m->ref1));
    }
    for (auto &[label, record] : labels_)
      record.escapes |= addressed.count(label) != 0;
  }

  void give(const IlSymbol *label, const State &s) {
    LabelRecord &r = labels_[label];
    if (r.visits++ == 0)
      r.state = s;
    else
      merge(r.state, s);
  }

  void enter_label(const MachInsn *m) {
    LabelRecord &r = labels_[label_of(m)];
    if (reachable_)
      give(label_of(m), cur_);
    bool complete = !r.escapes && !unknown_jumps_ && r.preds > 0 && r.visits == r.preds;
    cur_ = complete ? r.state : State{};
    writer_ = {};
    reachable_ = true;
  }

  // The lanes a register code names: 7 the whole register, 3 its low word,
  // 1 its low byte, 2 bits 8-15; 0 a code of no general register part.
  static uint8_t part_lanes(uint8_t hw) {
    if (is_full(hw))
      return 7;
    if (hw >= HW_AX && hw < HW_AL)
      return 3;
    if (hw >= HW_AL && hw <= HW_DL)
      return 1;
    if (hw >= HW_AH && hw <= HW_DH)
      return 2;
    return 0;
  }
  // The value of a register part (32-bit, 16-bit, low or high byte code)
  // when the lanes under it are known.
  bool part_known(uint8_t hw, uint32_t &v) {
    uint8_t lanes = part_lanes(hw), f = hw_full(hw);
    if (lanes == 0 || !is_full(f) || cur_[f].kind != V_KNOWN || (cur_[f].lanes & lanes) != lanes)
      return false;
    v = cur_[f].value;
    if (hw >= HW_AX && hw < HW_AL)
      v &= 0xFFFF;
    else if (hw >= HW_AL && hw < HW_AH)
      v &= 0xFF;
    else if (hw >= HW_AH && hw <= HW_DH)
      v = (v >> 8) & 0xFF;
    return true;
  }

  static void to_reg_reg(MachInsn *m, int16_t op, uint8_t d, uint8_t s) {
    m->op = op;
    m->kind1 = m->kind2 = K_REG;
    m->hw1 = d;
    m->hw2 = s;
    m->ref1 = nullptr;
    m->ref2 = nullptr;
    m->index = nullptr;
    m->hw_index = 0;
    m->scale = 0;
    m->dest = 0;
  }

  // lea of a plain register, of a sum with the destination, of the
  // destination doubled, or of a far absolute address.
  void lea_rule(MachInsn *m) {
    if (m->op != I_LEA || m->kind1 != K_REG || m->dest != 0 || !is_full(m->hw1))
      return;
    uint8_t r = m->hw1;
    bool plain = m->mem == nullptr || (m->mem->sym == nullptr && m->mem->disp == 0);
    uint8_t scale = m->scale == 0 ? 1 : m->scale;
    if (m->kind2 == K_BASE && plain && m->hw2 != HW_ESP) {
      to_reg_reg(m, I_MOV, r, m->hw2);
    } else if (m->kind2 == K_BASE_INDEX && plain && scale == 1 &&
               (m->hw2 == r || m->hw_index == r) && flags_free_after(m)) {
      to_reg_reg(m, I_ADD, r, m->hw2 == r ? m->hw_index : m->hw2);
    } else if ((m->kind2 == K_SCALED_DISP || m->kind2 == K_SCALED_SYM) && plain && scale == 2 &&
               m->hw_index == r && flags_free_after(m)) {
      to_reg_reg(m, I_ADD, r, r);
    } else if (m->kind2 == K_ABS && m->mem != nullptr && m->mem->sym == nullptr &&
               (m->mem->disp < -128 || m->mem->disp > 127)) {
      to_reg_imm(m, I_MOV, r, m->mem->disp);
      m->ref2 = nullptr;
    }
  }

  MachInsn *rewrite(MachInsn *m) {
    m = copy_rule(m);
    if (m == nullptr)
      return nullptr;
    lea_rule(m);
    // sar edx, 31 after mov edx, eax: cdq.
    if (m->op == I_SAR && m->kind1 == K_IMM && m->imm == 31 && m->kind2 == K_REG &&
        m->hw2 == HW_EDX && m->prev != nullptr && flags_free_after(m)) {
      MachInsn *p = m->prev;
      bool copy = p->op == I_MOV && p->kind1 == K_REG && p->kind2 == K_REG &&
                  ((p->dest == 0 && p->hw1 == HW_EDX && p->hw2 == HW_EAX) ||
                   (p->dest == 1 && p->hw2 == HW_EDX && p->hw1 == HW_EAX));
      if (copy) {
        mi_delete(p);
        m->op = I_CDQ;
        m->kind1 = m->kind2 = K_NONE;
        m->imm = 0;
        m->hw1 = m->hw2 = 0;
        m->dest = 0;
        return m;
      }
    }
    uint32_t v = 0, w = 0;
    bool two_regs = m->kind1 == K_REG && m->kind2 == K_REG;
    // Register moves of what is already there.
    if (m->op == I_MOV && two_regs && m->hw1 == m->hw2) {
      mi_delete(m);
      return nullptr;
    }
    if (m->op == I_MOV && two_regs && general(m->hw1) && general(m->hw2) && known(m->hw1, v) &&
        known(m->hw2, w) && v == w) {
      mi_delete(m);
      return nullptr;
    }
    // xor r, r of a register already 0.
    if (m->op == I_XOR && two_regs && m->hw1 == m->hw2 && known(m->hw1, v) && v == 0 &&
        flags_free_after(m)) {
      mi_delete(m);
      return nullptr;
    }
    // cmp r1, r2 with the other register known 0 -> test r, r.
    if (m->op == I_CMP && two_regs && m->size == 4 && is_full(m->hw1) && is_full(m->hw2)) {
      uint8_t zero = m->dest == 0 ? m->hw2 : m->hw1, tested = m->dest == 0 ? m->hw1 : m->hw2;
      if (known(zero, v) && v == 0) {
        m->op = I_TEST;
        m->hw1 = m->hw2 = tested;
        m->dest = 0;
      }
    }
    // and r, 0 -> xor r, r (the same flags).
    if (m->op == I_AND && m->kind1 == K_IMM && m->ref1 == nullptr && m->imm == 0 &&
        m->kind2 == K_REG && m->size == 4 && is_full(m->hw2))
      to_reg_reg(m, I_XOR, m->hw2, m->hw2);
    // mov d, s of a register known 0 -> xor d, d.
    if (m->op == I_MOV && two_regs && m->size == 4 && general(m->hw1) && general(m->hw2)) {
      uint8_t d = m->dest == 0 ? m->hw1 : m->hw2, src = m->dest == 0 ? m->hw2 : m->hw1;
      if (d != src && known(src, v) && v == 0 && flags_free_after(m))
        to_reg_reg(m, I_XOR, d, d);
    }
    // test r, r right after an instruction that wrote r and set ZF and SF
    // from it with OF and CF clear.
    if (m->op == I_TEST && two_regs && m->hw1 == m->hw2 && m->size == 4 && m->prev != nullptr &&
        !insn_is_pseudo(m->prev->op) && m->prev->size == 4 && written(m->prev) == m->hw1) {
      const uint8_t *cc = insn_table[m->prev->op].cc_effect;
      if (cc[0] == 0x02 && cc[1] == 0x02 && cc[2] == 0x04 && cc[3] == 0x04) {
        mi_delete(m);
        return nullptr;
      }
    }
    // movsx of a part whose sign bit is known clear -> movzx.
    if (m->op == I_MOVSX && m->kind2 == K_REG && (m->size == 1 || m->size == 2) &&
        part_known(m->hw2, v) && !(v & (m->size == 1 ? 0x80u : 0x8000u)))
      m->op = I_MOVZX;
    if (MachInsn *r = writer_rules(m); r != m)
      return r;
    // xchg r, r does nothing.
    if (m->op == I_XCHG && two_regs && m->hw1 == m->hw2) {
      mi_delete(m);
      return nullptr;
    }
    if (MachInsn *n = real_next(m); n != nullptr && (m->op == I_MOV || m->op == I_XCHG))
      mov_and_xchg(m, n);
    if (mov_then_extend(m))
      return nullptr;
    // cmp r, 0 -> test r, r
    if (m->op == I_CMP && m->kind1 == K_IMM && m->imm == 0 && m->ref1 == nullptr &&
        m->kind2 == K_REG) {
      m->op = I_TEST;
      m->kind1 = K_REG;
      m->hw1 = m->hw2;
      m->dest = 0;
    }
    // An immediate some register holds: the register instead.
    if (m->kind1 == K_IMM && m->ref1 == nullptr && m->size == 4 && !(m->flags_a & MA_TEST_MODRM) &&
        takes_register_source(m->op) &&
        !(m->kind2 == K_REG && m->hw2 == HW_EAX && m->op != I_MOV && m->imm >= -128 &&
          m->imm <= 127)) {
      for (uint8_t r = HW_EAX; r <= HW_ESI; ++r)
        if (known(r, v) && v == static_cast<uint32_t>(m->imm) &&
            !(m->kind2 == K_REG && m->hw2 == r)) {
          m->kind1 = K_REG;
          m->hw1 = r;
          m->imm = 0;
          break;
        }
    }
    // A symbol's address some register holds: the register instead (mov r
    // of the address r holds goes).
    if (m->kind1 == K_SYMADDR && m->ref1 != nullptr && (m->size == 4 || m->size == 0) &&
        takes_register_source(m->op)) {
      uint8_t r = address_holder(static_cast<const IlSymbol *>(m->ref1), m->imm);
      if (r != 0 && m->op == I_MOV && m->kind2 == K_REG && m->hw2 == r) {
        mi_delete(m);
        return nullptr;
      }
      if (r != 0 && !(m->kind2 == K_REG && m->hw2 == r)) {
        m->kind1 = K_REG;
        m->hw1 = r;
        m->ref1 = nullptr;
        m->imm = 0;
      }
    }
    // mov r, 0 -> xor r, r
    if (m->op == I_MOV && m->kind1 == K_IMM && m->ref1 == nullptr && m->imm == 0 &&
        m->kind2 == K_REG && general(m->hw2) && flags_free_after(m)) {
      m->op = I_XOR;
      m->kind1 = K_REG;
      m->hw1 = m->hw2;
      m->dest = 0;
    }
    return m;
  }

  static bool small_code() { return backend_options.unit_opt_08000000; }
  static bool is_imm(const MachInsn *m) { return m->kind1 == K_IMM && m->ref1 == nullptr; }
  // op e, R of a full register R: R, else 0.
  static uint8_t imm_target(const MachInsn *m) {
    return is_imm(m) && m->kind2 == K_REG && m->dest == 1 && m->size == 4 && is_full(m->hw2)
               ? m->hw2
               : 0;
  }
  static void to_no_operands(MachInsn *m, int16_t op) {
    to_reg_reg(m, op, 0, 0);
    m->kind1 = m->kind2 = K_NONE;
  }
  static void to_reg_imm(MachInsn *m, int16_t op, uint8_t r, int32_t e) {
    m->op = op;
    m->kind1 = K_IMM;
    m->imm = e;
    m->ref1 = nullptr;
    m->kind2 = K_REG;
    m->hw2 = r;
    m->dest = 1;
    m->size = 4;
  }

  // Rules that look at the register state or at the instruction that last
  // wrote the register. The instruction that now stands in m's place, or
  // null when m went.
  MachInsn *writer_rules(MachInsn *m) {
    uint32_t v = 0;
    uint8_t r = imm_target(m);
    if (m->op == I_AND && r != 0 && (m->imm == 0xFF || m->imm == 0xFFFF)) {
      MachInsn *w = writer_[r];
      uint32_t mask = static_cast<uint32_t>(m->imm);
      bool byte = mask == 0xFF;
      if (w != nullptr && w->op == I_SAR && imm_target(w) == r && w->imm > 0 && w->imm < 32 &&
          (uint64_t{1} << (32 - w->imm)) == uint64_t{mask} + 1 && flags_free_after(w) &&
          flags_free_after(m)) {
        // The sign bits shifted in are cleared again: a logical shift.
        w->op = I_SHR;
        mi_delete(m);
        return nullptr;
      }
      if (w != nullptr && w->op == I_MOVSX && w->kind1 == K_REG && w->hw1 == r && w->dest == 0 &&
          w->kind2 == K_REG && hw_full(w->hw2) == r && w->size == (byte ? 1 : 2) &&
          flags_free_after(m)) {
        w->op = I_MOVZX;
        mi_delete(m);
        return nullptr;
      }
      if (w != nullptr && w->op == 42 && r == HW_EAX && !byte && flags_free_after(m)) {
        // cwde: movzx eax, ax.
        to_reg_reg(w, I_MOVZX, HW_EAX, HW_AX);
        w->size = 2;
        mi_delete(m);
        return nullptr;
      }
      if (w != nullptr && byte && w->op >= I_SETA && w->op <= I_SETA + 15 && w->kind2 == K_REG &&
          hw_full(w->hw2) == r)
        m->imm = 1; // the set left 0 or 1
    }
    if (m->op == I_OR && r != 0 && m->imm == -1 && known(r, v) && v == 0xFFFFFFFFu &&
        flags_free_after(m)) {
      mi_delete(m);
      return nullptr;
    }
    if (m->op == I_MOV && r != 0 && m->imm == -1 && flags_free_after(m)) {
      if (small_code() && r == HW_EDX && known(HW_EAX, v) && (v & 0x80000000u))
        to_no_operands(m, I_CDQ);
      else
        to_reg_imm(m, I_OR, r, -1);
    }
    if (m->op == I_MOVSX && m->kind1 == K_REG && m->hw1 == HW_EAX && m->kind2 == K_REG &&
        m->hw2 == HW_AX && m->size == 2) {
      to_no_operands(m, 42); // cwde
    }
    bool negative = false;
    if (m->op == I_CDQ && !small_code() && sign_known(HW_EAX, negative) && flags_free_after(m)) {
      if (negative)
        to_reg_imm(m, I_OR, HW_EDX, -1);
      else
        to_reg_reg(m, I_XOR, HW_EDX, HW_EDX);
    }
    return m;
  }

  static bool reg_pair(const MachInsn *m) {
    return m->kind1 == K_REG && m->kind2 == K_REG && m->size == 4 && general(m->hw1) &&
           general(m->hw2);
  }
  static MachInsn *real_next(MachInsn *m) {
    MachInsn *n = m->next;
    return n != nullptr && !insn_is_pseudo(n->op) ? n : nullptr;
  }

  // A register mov next to a register xchg sharing exactly one register:
  // movs only (a third one inserted for the shared source). Changes both in
  // place; true when it did.
  static bool mov_and_xchg(MachInsn *first, MachInsn *second) {
    bool mov_first = first->op == I_MOV;
    MachInsn *mov = mov_first ? first : second;
    MachInsn *x = mov_first ? second : first;
    if (mov->op != I_MOV || x->op != I_XCHG || !reg_pair(mov) || !reg_pair(x) || x->hw1 == x->hw2)
      return false;
    uint8_t h = mov->dest == 0 ? mov->hw1 : mov->hw2, l = mov->dest == 0 ? mov->hw2 : mov->hw1;
    if (h == l)
      return false;
    bool has_h = x->hw1 == h || x->hw2 == h, has_l = x->hw1 == l || x->hw2 == l;
    if (has_h == has_l)
      return false; // both or neither
    uint8_t f = has_h ? h : l;
    uint8_t g = x->hw1 == f ? x->hw2 : x->hw1;
    auto set = [](MachInsn *m, uint8_t d, uint8_t src) {
      m->op = I_MOV;
      m->hw1 = d;
      m->hw2 = src;
      m->dest = 0;
      m->ref1 = nullptr;
      m->ref2 = nullptr;
      m->size = 4;
    };
    if (has_h && mov_first) { // mov h, l; xchg h, g
      set(first, h, g);
      set(second, g, l);
    } else if (has_h) { // xchg h, g; mov h, l
      set(first, g, h);
      set(second, h, l);
    } else if (mov_first) { // mov h, l; xchg l, g
      set(first, h, l);
      set(second, l, g);
      set(mi_new_reg_reg(second, I_MOV, g, h), g, h);
    } else { // xchg l, g; mov h, l
      set(first, h, g);
      set(second, g, l);
      set(mi_new_reg_reg(second, I_MOV, l, h), l, h);
    }
    return true;
  }

  // mov d, s; movzx d, <part of d>: movzx d, <part of s> alone. True when m
  // (the mov) went.
  static bool mov_then_extend(MachInsn *m) {
    MachInsn *n = real_next(m);
    if (m->op != I_MOV || !reg_pair(m) || n == nullptr || (n->op != I_MOVZX && n->op != I_MOVSX) ||
        n->kind1 != K_REG || n->kind2 != K_REG || n->dest != 0)
      return false;
    uint8_t d = m->dest == 0 ? m->hw1 : m->hw2, src = m->dest == 0 ? m->hw2 : m->hw1;
    if (n->hw1 != d || hw_full(n->hw2) != d || d == src)
      return false;
    uint8_t part;
    if (n->hw2 >= HW_AX && n->hw2 < HW_AL)
      part = static_cast<uint8_t>(src + (HW_AX - HW_EAX));
    else if (n->hw2 >= HW_AL && n->hw2 < HW_AH && src <= HW_EDX)
      part = static_cast<uint8_t>(src + (HW_AL - HW_EAX));
    else if (n->hw2 >= HW_AH && n->hw2 <= HW_DH && src <= HW_EDX)
      part = static_cast<uint8_t>(src + (HW_AH - HW_EAX));
    else
      return false; // no code for that part of s
    n->hw2 = part;
    n->ref2 = nullptr;
    mi_delete(m);
    return true;
  }

  static bool takes_register_source(int op) {
    switch (op) {
    case I_ADC:
    case I_ADD:
    case I_AND:
    case I_CMP:
    case I_MOV:
    case I_OR:
    case I_SBB:
    case I_SUB:
    case I_XOR:
      return true;
    default:
      return false;
    }
  }

  // The written register (operand), or 0.
  static uint8_t written(const MachInsn *m) {
    if (!(insn_table[m->op].flags & 0x100000))
      return 0;
    if (m->dest == 0 && m->kind1 == K_REG)
      return m->hw1;
    if (m->dest == 1 && m->kind2 == K_REG)
      return m->hw2;
    return 0;
  }

  // A copy of the memory at sym + offset (V_COPY) or that address (V_ADDR).
  static RegValue named(uint8_t kind, const IlSymbol *sym, int32_t offset) {
    RegValue v;
    v.kind = kind;
    v.sym = sym;
    v.offset = offset;
    return v;
  }
  static RegValue copy_of(const IlSymbol *sym, int32_t offset) {
    return named(V_COPY, sym, offset);
  }
  static RegValue address_of(const IlSymbol *sym, int32_t offset) {
    return named(V_ADDR, sym, offset);
  }
  // mov r, offset sym + imm (and the like): the source is a symbol's address.
  static bool address_source(const MachInsn *m) {
    return m->kind1 == K_SYMADDR && m->ref1 != nullptr && m->dest == 1 && m->kind2 == K_REG;
  }
  // The general register that holds the address sym + offset, or 0.
  uint8_t address_holder(const IlSymbol *sym, int32_t offset) const {
    return holder(V_ADDR, sym, offset);
  }
  // The general register whose entry is `kind` of sym + offset, or 0.
  uint8_t holder(uint8_t kind, const IlSymbol *sym, int32_t offset) const {
    for (uint8_t r = HW_EAX; r <= HW_ESI; ++r)
      if (cur_[r].kind == kind && cur_[r].sym == sym && cur_[r].offset == offset)
        return r;
    return 0;
  }
  // The doubleword of static storage an absolute operand names, when a
  // register may stand for it: the symbol and offset.
  static bool static_word(const MachInsn *m, const IlSymbol *&sym, int32_t &offset) {
    if (m->kind2 != K_ABS || m->mem == nullptr || m->mem->sym == nullptr ||
        (m->size != 4 && m->size != 0) || !is_full(m->hw1))
      return false;
    const IlSymbol *s = m->mem->sym;
    // Static and external items only (a frame item's bytes may be
    // another's after layout); none whose loads and stores must stay as
    // written.
    if ((s->storage_class != 4 && s->storage_class != 6) || (s->attributes & 0x8000000))
      return false;
    sym = s;
    offset = m->mem->disp;
    return true;
  }
  // The general register that holds a copy of sym + offset, or 0.
  uint8_t copy_holder(const IlSymbol *sym, int32_t offset) const {
    return holder(V_COPY, sym, offset);
  }
  // A static item that shares no byte with another item.
  static bool plain_static(const IlSymbol *s) {
    return !(s->flags & (SYM_MEMBER | SYM_ALIAS_BY_SETS | SYM_COMMUNAL));
  }
  // The copies m may change go: for a store that names its static bytes,
  // those of its item that overlap them; else all.
  void forget_copies(const MachInsn *m) {
    const IlSymbol *ws = nullptr;
    int32_t at = 0, bytes = 0;
    bool named = m->kind2 == K_ABS && m->mem != nullptr && m->mem->sym != nullptr &&
                 m->extra == nullptr && !is_memory(m->kind1) && !insn_is_call(m->op);
    if (named) {
      ws = m->mem->sym;
      at = m->mem->disp;
      bytes = m->size != 0 ? m->size : 4;
      bool store = m->op == I_FST || m->op == I_FSTP || m->op == I_FIST || m->op == I_FISTP ||
                   ((insn_table[m->op].flags & 0x100000) && m->dest == 1);
      named = store && plain_static(ws) && (ws->storage_class == 4 || ws->storage_class == 6);
    }
    for (RegValue &e : cur_) {
      if (e.kind != V_COPY)
        continue;
      bool apart = named && plain_static(e.sym) &&
                   (e.sym != ws || e.offset >= at + bytes || at >= e.offset + 4);
      if (!apart)
        e = RegValue{};
    }
  }
  // Reads of memory that change no memory.
  static bool plain_read(const MachInsn *m) {
    switch (m->op) {
    case I_CMP:
    case I_TEST:
    case I_PUSH:
      return !is_memory(m->kind1);
    case I_MOV:
    case I_MOVSX:
    case I_MOVZX:
    case I_ADD:
    case I_SUB:
    case I_AND:
    case I_OR:
    case I_XOR:
    case I_LEA:
      return m->dest == 0 && m->kind1 != K_NONE && !is_memory(m->kind1);
    default:
      return false;
    }
  }
  // Whether m may change memory a copy came from: every instruction with a
  // memory operand but the plain reads and the x87 loads and operations,
  // and those that reach memory through implicit registers.
  static bool may_change_memory(const MachInsn *m) {
    if (mref::writes_memory(m) || m->extra != nullptr)
      return true;
    if (!is_memory(m->kind1) && !is_memory(m->kind2))
      return false;
    if (insn_table[m->op].flags & 0x40)
      return false; // an x87 load or operation: writes_memory names the stores
    return !plain_read(m);
  }

  // A read of static storage that a register holds a copy of reads the
  // register; a load into the holder itself goes. The instruction that
  // stands in m's place, or null when m went.
  MachInsn *copy_rule(MachInsn *m) {
    const IlSymbol *sym = nullptr;
    int32_t offset = 0;
    if (m->kind1 != K_REG || !static_word(m, sym, offset))
      return m;
    // A store of what the memory holds already.
    if (m->op == I_MOV && m->dest == 1) {
      const RegValue &e = cur_[hw_full(m->hw1)];
      if (general(m->hw1) && e.kind == V_COPY && e.sym == sym && e.offset == offset) {
        mi_delete(m);
        return nullptr;
      }
      return m;
    }
    if (m->dest != 0 || !mref::source_swappable(m->op))
      return m;
    uint8_t r = copy_holder(sym, offset);
    if (r == 0)
      return m;
    if (m->op == I_MOV && r == m->hw1) {
      mi_delete(m);
      return nullptr;
    }
    to_reg_reg(m, m->op, m->hw1, r);
    m->mem = nullptr;
    m->size = 4;
    return m;
  }

  void note_writers(MachInsn *m) {
    if (insn_is_call(m->op) || insn_is_jump(m->op) || m->extra != nullptr) {
      writer_ = {};
      return;
    }
    const InsnInfo &info = insn_table[m->op];
    for (uint8_t r = 1; r <= 8; ++r)
      if (info.implicit_regs & (2u << (2 * (r - 1))))
        writer_[r] = m;
    if (m->op == I_XCHG) {
      if (m->kind1 == K_REG)
        writer_[hw_full(m->hw1)] = nullptr;
      if (m->kind2 == K_REG)
        writer_[hw_full(m->hw2)] = nullptr;
      return;
    }
    if (uint8_t d = hw_full(written(m)); d >= 1 && d <= 8)
      writer_[d] = m;
  }

  void transfer(MachInsn *m) {
    note_writers(m);
    if (insn_is_call(m->op)) {
      cur_ = State{};
      return;
    }
    if (may_change_memory(m))
      forget_copies(m);
    const IlSymbol *sym = nullptr;
    int32_t offset = 0;
    bool word =
        m->op == I_MOV && m->kind1 == K_REG && general(m->hw1) && static_word(m, sym, offset);
    if (word && m->dest == 1) {
      // A store: its register now holds what the memory holds.
      if (cur_[m->hw1].kind == V_NONE || cur_[m->hw1].kind == V_COPY)
        cur_[m->hw1] = copy_of(sym, offset);
      return;
    }
    if (insn_is_jump(m->op) || ends_flow(m)) {
      jump(m);
      return;
    }
    zero_test(m);
    const InsnInfo &info = insn_table[m->op];
    bool negative = false;
    bool sign = m->op == I_CDQ && sign_known(HW_EAX, negative);
    for (uint8_t r = 1; r <= 8; ++r)
      if (info.implicit_regs & (2u << (2 * (r - 1))))
        unknown(r);
    if (sign)
      set_known(HW_EDX, negative ? 0xFFFFFFFFu : 0u);
    if (m->extra != nullptr)
      for (uint8_t r = 1; r <= 8; ++r)
        unknown(r);
    if (m->op == I_XCHG) {
      if (m->kind1 == K_REG)
        unknown(m->hw1);
      if (m->kind2 == K_REG)
        unknown(m->hw2);
      return;
    }
    uint8_t d = written(m);
    if (d == 0)
      return;
    uint8_t s = m->dest == 0 ? m->hw2 : m->hw1;
    bool reg_source = m->kind1 == K_REG && m->kind2 == K_REG;
    bool imm_source = m->kind1 == K_IMM && m->ref1 == nullptr && m->dest == 1;
    if (!is_full(d)) {
      uint32_t v = 0;
      if ((m->op == I_XOR || m->op == I_SUB) && reg_source && m->hw1 == m->hw2)
        write_part(d, true, 0);
      else if (m->op == I_MOV && imm_source)
        write_part(d, true, static_cast<uint32_t>(m->imm));
      else if (m->op == I_MOV && reg_source && part_known(s, v))
        write_part(d, true, v);
      else
        write_part(d, false, 0);
      return;
    }
    uint32_t x = 0, y = 0;
    bool have_d = known(d, x);
    bool have_s = imm_source ? (y = static_cast<uint32_t>(m->imm), true)
                             : reg_source && is_full(s) && known(s, y);
    if ((m->op == I_XOR || m->op == I_SUB) && reg_source && m->hw1 == m->hw2) {
      set_known(d, 0);
      return;
    }
    switch (m->op) {
    case I_MOVZX:
      // The bits above the source are 0 whatever it held.
      if (m->size == 1 || m->size == 2) {
        uint32_t v = 0;
        if (reg_source && part_known(s, v))
          set_known(d, v);
        else
          set_lanes(d, 0, m->size == 1 ? 6 : 4);
      } else {
        unknown(d);
      }
      return;
    case I_MOV:
      if (reg_source && is_full(s))
        cur_[d] = cur_[s].kind == V_KNOWN || cur_[s].kind == V_COPY || cur_[s].kind == V_ADDR
                      ? cur_[s]
                      : RegValue{};
      else if (address_source(m))
        cur_[d] = address_of(static_cast<const IlSymbol *>(m->ref1), m->imm);
      else if (imm_source)
        set_known(d, y);
      else if (word && m->dest == 0)
        cur_[d] = copy_of(sym, offset);
      else
        unknown(d);
      return;
    case I_LEA:
      if (m->dest == 0 && m->kind2 == K_ABS && m->mem != nullptr && m->mem->sym != nullptr)
        cur_[d] = address_of(m->mem->sym, m->mem->disp);
      else
        unknown(d);
      return;
    case I_ADD:
    case I_SUB:
    case I_AND:
    case I_OR:
    case I_XOR:
    case I_SHL:
    case I_SHR:
    case I_SAR:
      // An address moved by a constant stays an address.
      if (cur_[d].kind == V_ADDR && imm_source && (m->op == I_ADD || m->op == I_SUB)) {
        cur_[d].offset = static_cast<int32_t>(
            fold(m->op, static_cast<uint32_t>(cur_[d].offset), static_cast<uint32_t>(m->imm)));
        return;
      }
      // Bits an or sets or an and clears whatever the register held.
      if (have_s && ((m->op == I_OR && y == 0xFFFFFFFFu) || (m->op == I_AND && y == 0))) {
        set_known(d, y);
        return;
      }
      if (have_d && have_s) {
        set_known(d, fold(m->op, x, y));
        return;
      }
      known_bits(m, d, have_s, y);
      return;
    case I_INC:
    case I_DEC:
    case I_NEG:
    case I_NOT:
      if (!have_d) {
        unknown(d);
        return;
      }
      set_known(d, m->op == I_INC ? x + 1 : m->op == I_DEC ? x - 1 : m->op == I_NEG ? 0u - x : ~x);
      return;
    default:
      unknown(d);
    }
  }

  // What an and, an or or a shift by a known amount tells of d's bits when
  // d is not fully known: the lanes the and clears or the or sets, the
  // lanes shifted in as zeros.
  void known_bits(const MachInsn *m, uint8_t d, bool have_s, uint32_t b) {
    RegValue before = cur_[d];
    bool was_known = before.kind == V_KNOWN;
    uint8_t old_lanes = was_known ? before.lanes : 0;
    uint32_t old = was_known ? before.value : 0;
    if (have_s && (m->op == I_AND || m->op == I_OR)) {
      uint8_t decided = uniform_lanes(b, m->op == I_OR);
      // Lanes known before keep their bits combined with b.
      uint32_t v = m->op == I_AND ? old & b : old | b;
      set_lanes(d, (v & ~lane_mask(decided)) | (m->op == I_OR ? lane_mask(decided) : 0u),
                static_cast<uint8_t>(old_lanes | decided));
      return;
    }
    if (imm_source_count(m) && (m->op == I_SHL || m->op == I_SHR)) {
      unsigned n = static_cast<unsigned>(m->imm) & 31;
      uint8_t zeros = m->op == I_SHL ? (n >= 16  ? 3
                                        : n >= 8 ? 1
                                                 : 0)
                                     : (n >= 24   ? 6
                                        : n >= 16 ? 4
                                                  : 0);
      set_lanes(d, 0, zeros);
      return;
    }
    unknown(d);
  }
  static bool imm_source_count(const MachInsn *m) {
    return m->kind1 == K_IMM && m->ref1 == nullptr && m->dest == 1;
  }

  static uint32_t fold(int op, uint32_t x, uint32_t y) {
    switch (op) {
    case I_ADD:
      return x + y;
    case I_SUB:
      return x - y;
    case I_AND:
      return x & y;
    case I_OR:
      return x | y;
    case I_XOR:
      return x ^ y;
    case I_SHL:
      return x << (y & 31);
    case I_SHR:
      return x >> (y & 31);
    default:
      return static_cast<uint32_t>(static_cast<int32_t>(x) >> (y & 31));
    }
  }

  // cmp r, imm or test r, r decided by a following je or jne.
  void zero_test(const MachInsn *m) {
    uint8_t r = 0;
    uint32_t v = 0;
    if (m->op == I_CMP && m->kind1 == K_IMM && m->ref1 == nullptr && m->kind2 == K_REG &&
        m->size == 4) {
      r = m->hw2;
      v = static_cast<uint32_t>(m->imm);
    } else if (m->op == I_TEST && m->kind1 == K_REG && m->kind2 == K_REG && m->hw1 == m->hw2 &&
               m->size == 4) {
      r = m->hw2;
    }
    if (!general(r) || (cur_[r].kind == V_KNOWN && cur_[r].lanes == 7) || cur_[r].kind == V_ADDR)
      return;
    // A copy stays one unless the test is against 0.
    if (cur_[r].kind == V_COPY && v != 0)
      return;
    const MachInsn *j = next_flag_user(m);
    if (j == nullptr || (j->op != I_JE && j->op != I_JNE) || target_of(j) == nullptr)
      return;
    cur_[r] = RegValue{V_ZERO_TEST, v, j};
  }

  void jump(const MachInsn *m) {
    const IlSymbol *target = target_of(m);
    if (target != nullptr) {
      State taken = cur_;
      bool eq = m->op == I_JE, ne = m->op == I_JNE;
      for (size_t i = 1; i < cur_.size(); ++i) {
        if (cur_[i].kind != V_ZERO_TEST || cur_[i].jump != m)
          continue;
        RegValue decided{V_KNOWN, cur_[i].value, nullptr};
        if (eq) {
          taken[i] = decided;
          cur_[i] = RegValue{};
        } else if (ne) {
          taken[i] = RegValue{};
          cur_[i] = decided;
        }
      }
      give(target, taken);
    }
    if (ends_flow(m))
      reachable_ = false;
  }
};

} // namespace

void vt_run_procedure() {
  Walk w;
  w.run();
}
