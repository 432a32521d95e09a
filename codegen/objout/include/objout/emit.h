// The emit phase: a procedure's instructions into the code section and the
// listings.
#pragma once

#include <cstdint>

// Encodes the current procedure's instruction list (from proc_head) into its
// code segment, or into a section (OMF: a record) of its own for a communal
// procedure, with the exception-table entry, the exception words and the
// 16-bit entry that go with it, and, when a listing is open, lists it with
// the code columns.
void emit_procedure_object();
// Places the current procedure at `base`: short jumps where the target is
// near, each instruction's size in est_size; answers the end offset.
uint32_t emit_lay_out_procedure(uint32_t base);
// Lists the current procedure without encoding it.
void emit_procedure_listing();
// A callee that looks for a parameter descriptor takes an 0xa9 byte at its
// return address for one: a call that carries a descriptor gets it there as
// test eax, imm32; any other test of eax with an immediate placed there gets
// its longer f7 /0 form.
void emit_guard_call_returns();
// The exception-information block at the end of a unit with PL/I exception
// tables: the start and end of the code and the unit's value.
void emit_eib_block();
