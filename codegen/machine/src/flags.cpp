// Liveness of the condition flags: a forward walk over the instruction
// effects of the table, one group at a time (ZF, SF, OF, CF).
#include "machine/flags.h"

#include "select/insn.h"

namespace {

constexpr int16_t kRegspil = 290;

bool is_repeated_compare(const MachInsn *m) {
  if (!(m->prefix & 0x01))
    return false;
  const char *n = insn_table[m->op].mnemonic;
  return n[0] == 'c' && n[1] == 'm' && n[2] == 'p' && n[3] == 's';
}

bool shifts_by_cl(const MachInsn *m) {
  const InsnInfo &info = insn_table[m->op];
  return (info.flags >> 16 & 0x80) && (info.implicit_regs & 0x0010);
}

bool dead_from(const MachInsn *m) {
  bool open[4] = {true, true, true, true};
  for (; m != nullptr; m = m->next) {
    if (insn_is_call(m->op))
      return true;
    if (m->op == kRegspil) { // a note for Register Assign: no code
      if (m == list_tail)
        break;
      continue;
    }
    const uint8_t *cc = insn_table[m->op].cc_effect;
    for (int g = 0; g < 4; ++g)
      if (open[g] && (cc[g] & 0x01))
        return false;
    if (open[3] && mi_reads_carry_unlisted(m->op))
      return false;
    // A repeated string compare may run no step, and a shift by cl may
    // shift by nothing: both can leave the flags alone.
    if (!is_repeated_compare(m) && !shifts_by_cl(m))
      for (int g = 0; g < 4; ++g)
        if (cc[g] & 0x3E)
          open[g] = false;
    if (!open[0] && !open[1] && !open[2] && !open[3])
      return true;
    if (m == list_tail)
      break;
  }
  return true;
}

} // namespace

bool mi_reads_carry_unlisted(int16_t op) { return (op >= 198 && op <= 203) || op == 17; }

bool mi_flags_dead_after(const MachInsn *insn) { return dead_from(insn->next); }
bool mi_flags_dead_before(const MachInsn *insn) { return dead_from(insn); }
