// Instruction scheduling of a procedure whose registers are assigned:
// short straight-line windows reordered so that results are ready when
// they are needed.
#pragma once

#include <cstdint>
#include <vector>

struct MachInsn;

// The windows of the list from `first` (to `last` when given): each is
// [first, last], at most 32 instructions, ending before a lab, proc, endp,
// dir or edir and after a jump.
struct SchedWindow {
  MachInsn *first;
  MachInsn *last;
  int count;
};
std::vector<SchedWindow> sched_windows(MachInsn *first, const MachInsn *last = nullptr);

// The latency of an instruction on the unit's processor model.
int sched_latency(const MachInsn *m);

// Reorders every window of the procedure list (from proc_head).
void sched_run_procedure();
// Reorders the windows of the current block before register assignment,
// keeping the values live at once within what the registers hold. Windows
// inside dir ... edir stay as they are; the nesting runs on from block to
// block.
void sched_run_block();
// Forgets the nesting of the blocks before a new procedure.
void sched_reset_procedure();

// The cycle in which each instruction of the last run's reordered windows
// issued, in issue order (two instructions of one cycle paired).
struct SchedIssue {
  const MachInsn *insn;
  int cycle;
};
const std::vector<SchedIssue> &sched_last_issues();
