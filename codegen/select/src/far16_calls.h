// Calls of 16-bit procedures through the run-time thunk.
#pragma once

#include <cstdint>

struct IlNode;
struct MachInsn;
struct PseudoReg;

struct Far16Call {
  MachInsn *call;    // the call of the thunk
  int32_t cleanup;   // bytes the caller removes after it
  PseudoReg *result; // the callee's result
};

// Emits the call `call` (opcode 39, or 41 through the pointer in operand 1)
// of a procedure of 16-bit linkage `linkage` (7, 8 or 9), up to the call of
// the thunk; `_Far16_Fastcall` arguments in ax, dx and bx are slots 3.. of it.
Far16Call sel_far16_call(IlNode *call, uint8_t linkage);
