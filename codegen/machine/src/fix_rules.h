// Rules of Fix Instructions kept in files of their own, and the operand
// helpers they share with the walk.
#pragma once

#include "machine/vreg.h"
#include "select/insn.h"

namespace fixrules {

// Copy sinking: uses of the copy's destination read its source instead, and
// the copy moves after them or goes. True when the walk must not count the
// copy now (deleted, or moved past `walk_next`, where the walk meets it again).
bool sink_copy(MachInsn *o, const MachInsn *walk_next);
// Forgets the copies moved during one run of the pass.
void forget_moved();

// mov r, [m]; op r, x; mov [m], r (or its commutative mirror) as op [m], x.
bool fold_load_op_store(MachInsn *o);
// op r, [m]; mov [m], r with r dead after as op [m], r (or nothing for a plain load).
bool fold_op_store(MachInsn *o);

// lea r, m whose result is only used as an address: the uses take m.
bool forward_address(MachInsn *o);

// regrsz: a widening after a load becomes movsx/movzx; a narrowing into a
// new register lets the uses read the source, resized around them.
bool simplify_resize(MachInsn *o);

// Whether folding a memory operand into another instruction is allowed by
// its symbol (bit 0x8000000 of the symbol's flags forbids it).
bool symbol_allows_folding(const MachInsn *m);
// to's second operand becomes a copy of from's (kind, registers, scale and a
// new memory operand with the same symbol, displacement and alias list).
void copy_second_operand(const MachInsn *from, MachInsn *to);
// Every register position of m naming `from` names `to`; the counters of
// both follow the references.
void replace_reg(MachInsn *m, PseudoReg *from, PseudoReg *to);
// A jump whose target label is placed in the current block.
bool jumps_to_local_label(const MachInsn *m);
// Operand bytes of a register class (0 dword, 1 word, 2 byte, 3 x87).
uint8_t class_size(uint8_t cls);

} // namespace fixrules
