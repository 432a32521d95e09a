// Transform #2: per-entry holders for the thread-storage address and calls
// of routines that never return.
#pragma once

struct IlBlock;

// The pass over a procedure's blocks (cur_proc is the procedure).
void il_transform2(IlBlock *first);
// Makes il_transform2 the Transform #2 of the current transform services.
void transform2_install();
// Forgets the symbols kept between runs (tests).
void transform2_reset();
