// Forward clean-up after register assignment. Value numbers: one per
// register eax..ebp (codes 1..7); a move copies the number, any other write
// gives a new one, a label or call forgets everything.
#include "machine/cleanup.h"

#include "insn_refs.h"
#include "machine/flags.h"

#include <utility>

using namespace mref;

namespace {

// One forward pass in which equal entries in num_ mean that two registers hold the same value.
// Each instruction goes to the first rule that accepts it, and whatever remains in the stream must
// have its register writes recorded, or a later move could be deleted wrongly.
class Cleanup {
public:
  void run(MachInsn *first) {
    reset();
    for (MachInsn *m = first; m != nullptr;) {
      MachInsn *next = next_in_block(m);
      if (is_label(m)) {
        // Control can reach a label from elsewhere, so equalities found above it no longer hold.
        reset();
      } else if (clear_before_masked_load(m)) {
        // the load is looked at next
      } else if (is_esp_adjust(m)) {
        merge_esp_adjusts(m);
      } else if (lea_to_inc(m)) {
        note_writes(m);
      } else if (is_full_move(m)) {
        uint8_t d = m->dest == 0 ? m->hw1 : m->hw2, s = m->dest == 0 ? m->hw2 : m->hw1;
        // After mov ebx, eax both share a number, so a following mov eax, ebx changes nothing and
        // goes.
        if (d == s || (num_[d] != 0 && num_[d] == num_[s]))
          mi_delete(m);
        else
          num_[d] = num_[s];
      } else {
        note_writes(m);
      }
      m = next;
    }
  }

private:
  uint32_t num_[8]{};
  uint32_t counter_ = 0;

  void reset() {
    for (uint32_t i = 1; i < 8; ++i)
      num_[i] = 4 * i;
    // The initial numbers run from 4 to 28, which is 0x1C, so the first renewal yields 32 and
    // cannot collide with them.
    counter_ = 0x1C;
  }
  void renew(uint8_t full) {
    if (full >= 1 && full <= 7)
      num_[full] = counter_ += 4;
  }
  void renew_all() {
    for (uint8_t r = 1; r <= 7; ++r)
      renew(r);
  }

  // ebp has a number but lies outside this range, so moves involving it are never deleted.
  static bool allocatable(uint8_t hw) { return hw >= HW_EAX && hw <= HW_ESI; }
  static bool is_full_move(const MachInsn *m) {
    return m->op == I_MOV && m->kind1 == K_REG && m->kind2 == K_REG && allocatable(m->hw1) &&
           allocatable(m->hw2);
  }

  // Every register the instruction may write gets a new number.
  void note_writes(const MachInsn *m) {
    const InsnInfo &info = insn_table[m->op];
    if (insn_is_call(m->op) || m->extra != nullptr || insn_is_pseudo(m->op)) {
      renew_all();
      return;
    }
    // Implicit registers take two bits each in the table, and the upper one is tested: 0x2 for
    // code 1, 0x20 for code 3.
    for (uint8_t r = 1; r <= 7; ++r)
      if (info.implicit_regs & (2u << (2 * (r - 1))))
        renew(r);
    if (m->op == I_XCHG && m->kind1 == K_REG && m->kind2 == K_REG && hw_class(m->hw1) == 0 &&
        hw_class(m->hw2) == 0) {
      // Swapping the numbers keeps what is known about both values, where renewing them would lose
      // it.
      std::swap(num_[hw_full(m->hw1) & 7], num_[hw_full(m->hw2) & 7]);
      return;
    }
    if (!(info.flags & 0x100000) && m->op != I_XCHG)
      return;
    // Both register operands are renewed, whichever is written. A needless new number only misses
    // a deletion, while a missing one would remove a needed move. A write to a part renews the
    // whole register.
    if (m->kind1 == K_REG)
      renew(hw_full(m->hw1));
    if (m->kind2 == K_REG)
      renew(hw_full(m->hw2));
  }

  // xor r, r; mov r8/r16, [m]; and r, imm -> mov r8/r16, [m]; and r, imm & mask
  bool clear_before_masked_load(MachInsn *m) {
    if (m->op != I_XOR || m->kind1 != K_REG || m->kind2 != K_REG || m->hw1 != m->hw2 ||
        hw_class(m->hw1) != 0)
      return false;
    MachInsn *load = next_in_block(m);
    MachInsn *mask = load != nullptr ? next_in_block(load) : nullptr;
    // ah to dh are refused because they fill bits 8 to 15, which the narrowed mask would not
    // match.
    if (mask == nullptr || load->op != I_MOV || load->dest != 0 || load->kind1 != K_REG ||
        !is_memory(load->kind2) || hw_full(load->hw1) != m->hw1 ||
        (load->hw1 >= HW_AH && load->hw1 <= HW_DH))
      return false;
    int cls = hw_class(load->hw1);
    if (cls != 1 && cls != 2)
      return false;
    // The address would otherwise read the register that the xor had just cleared.
    if ((has_base(load->kind2) && hw_full(load->hw2) == m->hw1) ||
        (has_index(load->kind2) && hw_full(load->hw_index) == m->hw1))
      return false;
    if (mask->op != I_AND || mask->kind1 != K_IMM || mask->kind2 != K_REG || mask->dest != 1 ||
        mask->hw2 != m->hw1)
      return false;
    // The and now has to clear the upper bits that the xor used to clear: after a byte load, a
    // mask of 0x1FF becomes 0xFF.
    mask->imm &= cls == 2 ? 0xFF : 0xFFFF;
    mi_delete(m);
    return true;
  }

  static bool is_esp_adjust(const MachInsn *m) {
    return (m->op == I_ADD || m->op == I_SUB) && m->kind1 == K_IMM && m->ref1 == nullptr &&
           m->kind2 == K_REG && m->hw2 == HW_ESP && m->dest == 1;
  }
  static int32_t esp_amount(const MachInsn *m) { return m->op == I_ADD ? m->imm : -m->imm; }

  static bool touches_esp(const MachInsn *m) {
    const InsnInfo &info = insn_table[m->op];
    if (info.implicit_regs & 0xC000)
      return true;
    if (m->kind1 == K_REG && hw_full(m->hw1) == HW_ESP)
      return true;
    if (has_base(m->kind2) && hw_full(m->hw2) == HW_ESP)
      return true;
    return has_index(m->kind2) && hw_full(m->hw_index) == HW_ESP;
  }

  // add/sub esp with later ones up to the first instruction that uses esp.
  void merge_esp_adjusts(MachInsn *m) {
    // The sum is kept in 64 bits so that adding up several amounts cannot overflow. add esp, 8
    // followed by sub esp, 12 gives -4, written back as sub esp, 4.
    int64_t total = esp_amount(m);
    bool merged = false;
    for (MachInsn *n = next_in_block(m); n != nullptr;) {
      MachInsn *after = next_in_block(n);
      if (is_esp_adjust(n)) {
        // n is about to disappear, so nothing may depend on the flags it sets.
        if (!mi_flags_dead_after(n))
          break;
        total += esp_amount(n);
        mi_delete(n);
        merged = true;
        n = after;
        continue;
      }
      // The whole adjustment takes effect at m, so the scan may not pass anything that would see
      // esp changed too early or that reads the flags.
      if (is_label(n) || insn_is_jump(n->op) || insn_is_call(n->op) || insn_is_pseudo(n->op) ||
          n->extra != nullptr || touches_esp(n) || reads_flags(n->op) || n->op == I_RET ||
          n->op == I_LEAVE || n->op == I_PUSH || n->op == I_POP)
        break;
      n = after;
    }
    if (!merged)
      return;
    // A sum of zero still leaves an add esp, 0 when a later instruction needs the flags.
    if (total == 0 && mi_flags_dead_after(m)) {
      mi_delete(m);
      return;
    }
    m->op = total >= 0 ? I_ADD : I_SUB;
    m->imm = static_cast<int32_t>(total >= 0 ? total : -total);
  }

  // lea r, [s + 1] with s holding r's value -> inc r
  bool lea_to_inc(MachInsn *m) {
    if (m->op != I_LEA || m->kind2 != K_BASE_DISP || m->mem == nullptr ||
        (m->mem->disp != 1 && m->mem->disp != -1) || m->kind1 != K_REG || hw_class(m->hw1) != 0 ||
        !allocatable(m->hw2) || !allocatable(m->hw1))
      return false;
    // With different registers, equal numbers prove that r already holds the value of s, so
    // stepping r itself gives the same result.
    if (m->hw1 != m->hw2 && num_[m->hw1] != num_[m->hw2])
      return false;
    // inc and dec write flags and lea does not, so the change must not destroy flags that are
    // still to be read.
    if (!mi_flags_dead_after(m))
      return false;
    m->op = m->mem->disp == 1 ? I_INC : I_DEC;
    m->kind1 = K_NONE;
    m->ref1 = nullptr;
    m->kind2 = K_REG;
    m->ref2 = nullptr;
    // The operand moves to the second slot and must name the lea's destination, which may differ
    // from the base register that was there.
    m->hw2 = m->hw1;
    m->hw1 = 0;
    m->dest = 1;
    m->mem = nullptr;
    m->size = 4;
    return true;
  }
};

} // namespace

void ra_forward_cleanup(MachInsn *first) {
  Cleanup c;
  c.run(first);
}
