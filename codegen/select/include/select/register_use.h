// What a procedure's emitted instructions do with the registers, for the
// call information of its callers.
#pragma once

#include "symbols/symbol.h"

struct MachInsn;

// Scans the instructions from `first` on: calls, general registers written
// (by the instruction, implicitly, or by a callee that does not preserve
// them) and x87 use.
ProcRegisterUse mi_register_use(const MachInsn *first);
