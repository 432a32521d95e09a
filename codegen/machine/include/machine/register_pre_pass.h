// The planning walk before register assignment (level 3): values that want
// fixed registers and meet a later demand for the same registers get a
// regdep, values whose live ranges close get a regspil, and known constants
// are folded into their uses when more values are live than registers exist.
#pragma once

#include <cstdint>

struct MachInsn;
struct PseudoReg;

struct LiveRange {
  LiveRange *next;
  LiveRange *prev;
  PseudoReg *value;
  int32_t last_pos;     // instruction counter of the latest reference
  MachInsn *start_insn; // the instruction of the first reference
};

// Walks the block list_head..list_tail forward.
void ra_pre_pass();
// Live-range bookkeeping of the current instruction; true when pressure
// relief deleted it.
bool ra_pressure_step(int32_t pos);
void ra_open_range(PseudoReg *v);
void ra_close_range(PseudoReg *v);
bool ra_relieve_pressure();
// Replaces every reference of `v` after its definition `def` (mov v, c) by
// the constant; false, changing nothing, when one of them cannot take it.
bool ra_fold_known(PseudoReg *v, MachInsn *def);
