// Entry from and return to 16-bit code: procedures of a linkage with
// `far_return`.
#pragma once

#include <cstdint>

struct IlSymbol;
struct MachInsn;

// The first instruction of a procedure entered from 16-bit code: esp cut to
// the 16-bit stack pointer, inserted after `after` (the procedure's `proc`).
// Answers the instruction inserted (`after` itself for other procedures).
MachInsn *cg_far16_mask_stack(MachInsn *after, IlSymbol *proc);
// Inserts after `after` (the stack mask, or the profiling hook that follows
// it) the sequence that moves a procedure entered from 16-bit code onto the
// flat stack with a copy of its parameters, and answers the last instruction
// inserted (`after` itself for other procedures). Hardware registers: runs
// with the prologue.
MachInsn *cg_far16_entry(MachInsn *after, IlSymbol *proc);
// The bytes the procedure's retf removes from the 16-bit stack.
int32_t cg_far16_ret_pop(const IlSymbol *proc);
