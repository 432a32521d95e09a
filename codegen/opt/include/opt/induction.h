// Induction variables of loops: widened 1- and 2-byte counters, ranges of
// counted loops, folded comparisons, strength reduction and removal of
// counters.
#pragma once

struct OptLoop;

// The induction-variable phase for one loop of Loop Build's list.
void pass_induction(OptLoop *loop);

// Plugs the phase into the optimizer driver.
void induction_install();
