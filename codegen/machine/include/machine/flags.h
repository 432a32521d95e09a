// Liveness of the condition flags in the instruction list.
#pragma once

#include <cstdint>

struct MachInsn;

// rcl, rcr (every form) and cmc read the carry flag, which their table rows
// do not say (they read like rol and ror).
bool mi_reads_carry_unlisted(int16_t op);

// True when no instruction after `insn` reads a condition flag before it is
// written again (a call ends the search), or the list ends.
bool mi_flags_dead_after(const MachInsn *insn);
// The same for a point before `insn` (nothing inserted there yet).
bool mi_flags_dead_before(const MachInsn *insn);
