// Branches answered by the flags of an earlier branch's compare (conditions
// the optimizer marked NODE_SHARED_COMPARE).
#pragma once

#include <cstdint>

struct IlNode;

// After the compare for branch condition `cond`: remembers, under the
// compare's number, whether its operands were exchanged.
void sel_note_compare(const IlNode *cond, bool exchanged);
// For a marked condition whose compare was made: consumes the condition and
// answers the relation the flags hold for it; 0 when it must be compared.
uint8_t sel_shared_relation(IlNode *cond);
// Forgets the compares of the procedure.
void sel_shared_compares_reset();
