// What a procedure's emitted instructions do with the registers, for the
// call information of its callers.
#pragma once

#include "symbols/symbol.h"

struct MachInsn;

// Scans the instructions from `first` on: calls, general registers written
// (by the instruction, implicitly, or by a callee that does not preserve
// them) and x87 use.
ProcRegisterUse mi_register_use(const MachInsn *first);

// The registers of eax, ecx and edx that the call may change, bit r-1 for
// register r: all three, unless the callee is a procedure of the unit whose
// call information, written once its code was emitted, tells which of them
// it keeps.
uint8_t mi_call_destroys(const MachInsn *call);

// How many x87 registers, st(0) upwards, keep their values across the call:
// the count of the callee's register-save record (its call information, or
// its linkage's), 0 for a callee not known by name.
uint8_t mi_call_x87_kept(const MachInsn *call);
