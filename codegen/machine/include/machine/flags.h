// Liveness of the condition flags in the instruction list.
#pragma once

struct MachInsn;

// True when no instruction after `insn` reads a condition flag before it is
// written again (a call ends the search), or the list ends.
bool mi_flags_dead_after(const MachInsn *insn);
// The same for a point before `insn` (nothing inserted there yet).
bool mi_flags_dead_before(const MachInsn *insn);
