// Run-time calls at procedure entry: the profiling hook and the thunk
// prologue of a procedure that 16-bit code calls through an external thunk.
#pragma once

struct IlSymbol;
struct ListCell;
struct MachInsn;

// The alias list of a call of a run-time routine: one cell naming the
// routine, marked written.
ListCell *sel_routine_alias(IlSymbol *routine);

// With the profiling option, inserts after `after` the call of the entry hook
// that fits `proc` and answers it; otherwise answers `after`.
MachInsn *cg_profile_hook(MachInsn *after, IlSymbol *proc);

// For a procedure with the thunk prologue, inserts after `after` the two
// pushes and the call of the thunk-prologue routine, and answers the call;
// otherwise answers `after`.
MachInsn *cg_thunk_prolog(MachInsn *after, IlSymbol *proc);
