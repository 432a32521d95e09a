// Value tracking over a procedure whose registers are assigned: what each
// general register is known to hold (a constant, or zero on one side of a
// zero test), used to delete or shorten instructions.
#pragma once

// Walks the procedure's list from proc_head.
void vt_run_procedure();
