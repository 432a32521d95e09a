// The emit phase: a procedure's instructions into the code section and the
// listings.
#pragma once

#include <cstdint>

// Encodes the current procedure's instruction list (from proc_head) into
// section 1 of the object writer and, when a listing is open, lists it with
// the code columns.
void emit_procedure_object();
// Lists the current procedure without encoding it.
void emit_procedure_listing();
