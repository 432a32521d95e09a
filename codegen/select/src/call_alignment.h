// 8-byte alignment of the argument areas of calls: selection notes what
// each call wants at its parmalign, the prologue phase lowers parmalign and
// parmcleanup into stack adjustments that give it.
#pragma once

#include <cstdint>

struct IlNode;
struct IlSymbol;
struct MachInsn;

// Procedure flag: the procedure keeps the stack 8-byte aligned at its calls.
constexpr uint32_t PROC_KEEP_ALIGNED = 0x00080000;

// The stack depth modulo 8 (0 or 4) that `call` wants at its parmalign, -1
// for none. `link` is set when the call pushes a static link. Marks the
// current procedure as keeping 8-byte alignment.
int32_t call_double_padding(const IlNode *call, const IlSymbol *callee, bool link);
// Notes the bytes a callee removes from the stack itself.
void call_note_callee_pops(const MachInsn *call, int32_t bytes);
// Lowers the parmalign and parmcleanup markers of the current procedure:
// each parmalign becomes the sub esp that brings the depth to what its call
// wants, each parmcleanup adds what was subtracted. `frame` (the entry's
// allocation, below `saved` pushed registers) grows by 4 when most calls
// want the other parity.
void align_argument_areas(IlSymbol *proc, int32_t &frame, int saved);
// The change of the stack depth by `m`: pushes and pops, stack-pointer
// adjustments, callees that remove their arguments, the probe routines
// (`last_push` is the push before `m`). A dynamic allocation clears `known`.
int32_t stack_depth_change(const MachInsn *m, const MachInsn *last_push, bool &known);
// Forgets what selection noted about the current procedure's calls.
void call_alignment_reset();
