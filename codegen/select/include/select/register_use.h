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
