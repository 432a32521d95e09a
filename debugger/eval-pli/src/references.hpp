// References to the debuggee's variables: name resolution in the program's
// symbol tables and the operands that refer to debuggee storage.
#pragma once

#include "evaluation.hpp"

struct CURRENT_BLK;

namespace plieval {

// Evaluates a reference node: pushes the variable's operand (or runs the built-in).
void EVAL_REFERENCE(TXT_NODE *node);
// Evaluates one node alone (not the rest of its chain).
void WALK_TEXT_ONE(const TXT_NODE *node);
// Member index of a structure operand (1 the first, any other the one after
// the last returned): a keep-pool operand of its own and the member's name.
EXP_OPERAND *STRUCT_MEMBER(const EXP_OPERAND *parent, const CURRENT_BLK *snapshot, uint32_t index,
                           const char **name);
// Frees what a kind 1 or 2 operand owns.
void releaseReference(EXP_OPERAND *operand);
// The compilation unit's record of a snapshot (byte 8 options, byte 10 the
// FIXED DECIMAL limit), or null.
const uint8_t *compilationUnitRecord(const CURRENT_BLK *block);

} // namespace plieval
