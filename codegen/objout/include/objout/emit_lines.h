// Line-number bookkeeping of the emit phase: the unit's line items chained
// in code order with their offsets, one chain per code range (a code segment,
// or a procedure with a section of its own), handed to the writer at unit end.
#pragma once

#include <cstdint>

struct MachInsn;
struct IlSymbol;
class ObjectWriter;

// Places the line item of `insn`, which starts at `offset` of `section`,
// when line-number tables are requested. `owner` is the procedure whose own
// section or record holds the code (null in a code segment); `code` tells
// whether the instruction leaves bytes in the code.
void emit_note_line(const MachInsn *insn, uint32_t offset, int32_t section, IlSymbol *owner,
                    bool code);
// Ends the unit's sections: the line numbers go to the writer before
// finishAllSections for targets S and L, after it for the others (and there
// only for code segments that received code).
void emit_finish_unit(ObjectWriter &writer);
