// Line-number bookkeeping of the emit phase: the unit's line items chained
// in code order with their offsets, handed to the writer at unit end.
#pragma once

#include <cstdint>

struct MachInsn;
class ObjectWriter;

// Places the line item of `insn`, which starts at `offset` of the code
// section, when line-number tables are requested.
void emit_note_line(const MachInsn *insn, uint32_t offset);
// Ends the unit's sections: the line numbers go to the writer before
// finishAllSections for targets S and L, after it for the others.
void emit_finish_unit(ObjectWriter &writer);
