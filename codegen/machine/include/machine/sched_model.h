// The processor models of instruction scheduling: the cycle counts of every
// instruction on the 80386/80387, the 80486 and the Pentium, and the units
// each target processor issues to.
#pragma once

#include <cstdint>

struct MachInsn;

// One row per instruction number: the count with the second operand not in
// memory, in memory as the source, in memory as the destination. -1: no
// such form; -2: the count depends on the operand size.
using SchedCycles = int8_t[291][3];
const SchedCycles &sched_cycles_386();
const SchedCycles &sched_cycles_486();
const SchedCycles &sched_cycles_p5();

struct SchedModel {
  const SchedCycles *cycles;
  int pipe;      // 0 80386, 1 80486, 2 Pentium, 3 Pentium with the later instruction sets
  int int_units; // 1: every integer instruction issues alone
  int x87_units;
};
// The model of a target processor code (1 to 6) in the first (pass 0,
// before register assignment) or second (pass 1) run of the scheduler.
SchedModel sched_select_model(int processor, int pass);

// The latency of an instruction on a model, its size and addressing
// additions included.
int sched_model_latency(const MachInsn *m, const SchedModel &model);
// The extra cycles before an x87 result can be read on the Pentium models
// (2, 3 or 4; 0 for other instructions and models).
int sched_x87_delay(const MachInsn *m, const SchedModel &model);
